import QtQuick 2.15
import QtQuick.Controls 2.15

CheckBox {
    id: control

    property int boxSize: 18
    property int boxBorderWidth: 2
    property color checkedColor: "#0ACF97"
    property color bgColor: "white"

    text: "CheckBox"
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: text

    FocusRing {
        visible: control.visualFocus
    }

    indicator: Rectangle {
        x: control.leftPadding
        y: (control.height - height) / 2
        width: control.boxSize
        height: control.boxSize
        radius: 1
        antialiasing: true
        color: control.bgColor
        border.width: control.boxBorderWidth
        border.color: control.checkedColor

        Rectangle {
            objectName: "checkMark"
            anchors.centerIn: parent
            width: control.boxSize * 0.7
            height: width
            radius: 1
            color: control.checkedColor
            visible: control.checked
        }
    }
}
