import QtQuick.Dialogs 1.3
import "../actions"
import "FileUrl.js" as FileUrl

// Chooses the firmware image for the firmware page. Cancelling keeps the file
// chosen before.
FileDialog {
    objectName: "imgFileDialog"
    title: "Select firmware update file"
    nameFilters: ["Firmware files (*.img *.bit)"]
    folder: shortcuts.home
    onAccepted: AppActions.setImageFilePath(FileUrl.localPathFromUrl(fileUrls[0]))
}
