import QtQuick 2.15
import "../stores"
import "component"

// The Apply button of the Device name and UVC modes pages: bottom right, disabled
// while an applied device name waits for the device to be re-plugged.
CustomTextButton {
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: 10
    anchors.bottomMargin: 10
    width: 60
    height: 28
    text: "Apply"
    font.pixelSize: 14
    font.bold: true
    bkBorderWidth: 1
    bkRadius: 4
    enabled: !MainStore.isDeviceNameChanged
    colorText: enabled ? "black" : "gray"
    // Every pressed-state change shows the pressed colour; only a release on the
    // button clears it, so letting go outside keeps it.
    onPressedChanged: isClicked = true
    onReleased: isClicked = false
}
