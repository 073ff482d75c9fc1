import QtQuick 2.15
import QtQuick.Controls 2.15

// Flat text button. Its pressed look follows isClicked, which the views drive.
Button {
    id: control

    property color colorDefault: "#e0e0e0"
    property color colorMouseOver: "#e8e8e8"
    property color colorPressed: "#d0d0d0"
    property color colorText: "black"
    property color colorUnderLine: "#efefef"
    property int widthUnderLine: 2
    property bool visibleUnderLine: false
    property bool isClicked: false
    property int bkBorderWidth: 0
    property real bkRadius: 0

    text: "Button"
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    // The label uses the whole button, so a tab's text is not cut short by padding.
    padding: 0
    horizontalPadding: 0

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.colorText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        color: control.isClicked ? control.colorPressed
                                 : control.hovered ? control.colorMouseOver : control.colorDefault
        border.width: control.bkBorderWidth
        border.color: "black"
        radius: control.bkRadius

        Rectangle {
            objectName: "underLine"
            anchors.bottom: parent.bottom
            width: parent.width
            height: control.widthUnderLine
            color: control.colorUnderLine
            visible: control.visibleUnderLine
        }
    }

    FocusRing {
        visible: control.visualFocus
    }

    // Space is the control's own key; Enter activates the focused button too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
