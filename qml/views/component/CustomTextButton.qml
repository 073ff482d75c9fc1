import QtQuick 2.15
import QtQuick.Controls 2.15

// Flat text button. Its pressed look follows isClicked, which the views drive.
Button {
    id: control

    property alias colorDefault: face.colorDefault
    property alias colorMouseOver: face.colorMouseOver
    property alias colorPressed: face.colorPressed
    property alias colorText: label.color
    property alias colorUnderLine: face.colorUnderLine
    property alias widthUnderLine: face.widthUnderLine
    property alias visibleUnderLine: face.visibleUnderLine
    property bool isClicked: false
    property int bkBorderWidth: 0
    property real bkRadius: 0

    text: "Button"
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    // The label uses the whole button, so a short button's text is not cut short by padding.
    padding: 0
    horizontalPadding: 0

    contentItem: TextButtonLabel {
        id: label
        text: control.text
        font: control.font
    }

    background: TextButtonBackground {
        id: face
        hovered: control.hovered
        pressedLook: control.isClicked
        border.width: control.bkBorderWidth
        radius: control.bkRadius
    }

    ButtonOverlay {
        button: control
    }

    // Space is the control's own key; Enter activates the focused button too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
