import QtQuick 2.15
import "component"

// A button of the firmware page's popups: 80 × 28, bold; with the keyboard focus,
// Return, Enter and Space press it, so the focused (safe) choice is the default.
CustomTextButton {
    width: 80
    height: 28
    font.pixelSize: 14
    font.bold: true
    bkBorderWidth: 1
    bkRadius: 4
    onPressedChanged: isClicked = true
    onReleased: isClicked = false
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
