import QtQuick 2.15

// The face of a flat text button or page tab: the pressed look wins over the pointer
// being over it; a line along the bottom when asked.
Rectangle {
    id: face

    property bool hovered: false
    property bool pressedLook: false
    property color colorDefault: "#e0e0e0"
    property color colorMouseOver: "#e8e8e8"
    property color colorPressed: "#d0d0d0"
    property color colorUnderLine: "#efefef"
    property int widthUnderLine: 2
    property bool visibleUnderLine: false

    color: pressedLook ? colorPressed : hovered ? colorMouseOver : colorDefault
    border.width: 0
    border.color: "black"

    Rectangle {
        objectName: "underLine"
        anchors.bottom: parent.bottom
        width: parent.width
        height: face.widthUnderLine
        color: face.colorUnderLine
        visible: face.visibleUnderLine
    }
}
