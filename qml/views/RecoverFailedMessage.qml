import QtQuick.Dialogs 1.3
import "../stores"

// Tells that a recovery failed; shown while the store says so.
MessageDialog {
    objectName: "recoverFirmwareFailedMsg"
    text: "Recover Failed."
    informativeText: "Replug device and Retry."
    icon: StandardIcon.Information
    standardButtons: StandardButton.Ok
    visible: MainStore.recoverFirmwareFailedMsgVisible
    // Any way of dismissing it counts as acknowledged; otherwise the flag would stay
    // set and a later failure could not show the message again.
    onVisibleChanged: {
        if (!visible && MainStore.recoverFirmwareFailedMsgVisible)
            MainStore.recoverFirmwareFailedMsgVisible = false
    }
}
