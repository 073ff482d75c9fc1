import QtQuick.Dialogs 1.3
import Vexon.Rules 1.0
import "../actions"
import "../stores"
import "FileUrl.js" as FileUrl

// Chooses a custom EDID file for the selected device. A file that is no sound
// EDID block is not sent; `refused` says why.
FileDialog {
    objectName: "edidFileDialog"
    title: "Select EDID file"
    nameFilters: ["bin files (*.bin)"]
    folder: shortcuts.home

    signal refused(string reason)

    onAccepted: {
        const path = FileUrl.localPathFromUrl(fileUrls[0])
        const problem = DeviceRules.edidFileProblem(path)
        if (problem !== "")
            refused(problem)
        else
            AppActions.setPreferredEdid(MainStore.selectDeviceId, 0, path)
    }
}
