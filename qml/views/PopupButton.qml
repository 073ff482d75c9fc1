import QtQuick 2.15
import "component"

// A button of the firmware page's popups: 80 × 28, bold. Like every text button it
// is pressed by Return, Enter and Space while it has the keyboard focus, so the
// focused (safe) choice is the default.
CustomTextButton {
    width: 80
    height: 28
    font.pixelSize: 14
    font.bold: true
    bkBorderWidth: 1
    bkRadius: 4
    onPressedChanged: isClicked = true
    onReleased: isClicked = false
}
