import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

Slider {
    id: control

    property color checkedColor: "blue"
    property color handleColor: "white"
    property color bgColor: "#EBEDEF"

    from: 0
    to: 100
    value: 50
    stepSize: 1
    snapMode: Slider.SnapOnRelease
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Slider

    FocusRing {
        visible: control.visualFocus
    }

    background: Rectangle {
        id: groove
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 200
        implicitHeight: 2
        width: control.availableWidth
        height: implicitHeight
        radius: 4
        color: control.bgColor

        Rectangle {
            objectName: "filledPart"
            width: control.value <= control.from ? 0 : control.handle.x + control.handle.width / 2
            height: parent.height
            radius: parent.radius
            color: control.checkedColor
            layer.enabled: control.hovered || control.pressed
            layer.effect: DropShadow {
                color: control.checkedColor
                transparentBorder: true
            }
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: groove.implicitHeight + 12
        height: width
        radius: 2
        border.width: 2
        border.color: control.handleColor
        color: control.pressed ? Qt.darker(control.checkedColor, 1.2) : control.checkedColor

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: Qt.PointingHandCursor
        }
    }
}
