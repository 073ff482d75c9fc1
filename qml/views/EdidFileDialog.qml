import QtQuick.Dialogs 1.3
import "../actions"
import "../stores"
import "FileUrl.js" as FileUrl

// Chooses a custom EDID file for the selected device.
FileDialog {
    objectName: "edidFileDialog"
    title: "Select EDID file"
    nameFilters: ["bin files (*.bin)"]
    folder: shortcuts.home
    onAccepted: AppActions.setPreferredEdid(MainStore.selectDeviceId, 0,
                                            FileUrl.localPathFromUrl(fileUrls[0]))
}
