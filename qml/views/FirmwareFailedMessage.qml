import QtQuick.Dialogs 1.3

// Tells that a normal update refused the chosen file by its name.
MessageDialog {
    objectName: "firmwareFailedMsg"
    text: "Update Firmware Failed."
    informativeText: "The file format is invalid."
    icon: StandardIcon.Information
    standardButtons: StandardButton.Ok
    visible: false
}
