import QtQuick 2.15
import QtQuick.Controls 2.15

// A page tab in the look of the flat text buttons: the tab of the page on show is
// white and joins the page, the others are grey and underlined. Which page shows is
// decided elsewhere: the tab is checked exactly while `shown` is true, so a click
// only emits clicked, and a click that changes nothing leaves the tab as it was.
// Its pressed look follows isClicked, which the views drive.
TabButton {
    id: control

    property bool shown: false
    property bool isClicked: false
    readonly property alias colorDefault: face.colorDefault
    readonly property alias visibleUnderLine: face.visibleUnderLine

    checked: shown
    autoExclusive: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    // The control itself leaves both out of what a screen reader is told.
    Accessible.checkable: checkable
    Accessible.checked: checked
    // The label uses the whole tab, so its text is not cut short by padding.
    padding: 0
    horizontalPadding: 0

    contentItem: TextButtonLabel {
        text: control.text
        font: control.font
    }

    background: TextButtonBackground {
        id: face
        hovered: control.hovered
        pressedLook: control.isClicked
        colorDefault: control.checked ? "white" : "#d0d0d0"
        visibleUnderLine: !control.checked
    }

    ButtonOverlay {
        button: control
    }

    // Space is the control's own key; Enter activates the focused tab too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // A click checks a tab by itself; the check goes back to following `shown`.
    onToggled: checked = Qt.binding(function() { return control.shown })
}
