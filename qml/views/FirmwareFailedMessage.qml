import QtQuick.Dialogs 1.3

// Tells that a firmware update was refused or failed; the page sets the reason.
MessageDialog {
    objectName: "firmwareFailedMsg"

    // The user closed the message, whichever way.
    signal acknowledged()

    text: "Update Firmware Failed."
    informativeText: "The file format is invalid."
    icon: StandardIcon.Warning
    standardButtons: StandardButton.Ok
    visible: false
    onVisibleChanged: {
        if (!visible)
            acknowledged()
    }
}
