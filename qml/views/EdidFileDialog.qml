import QtQuick.Dialogs 1.3
import Vexon.Rules 1.0
import "../actions"
import "../stores"
import "FileUrl.js" as FileUrl

// Chooses a custom EDID file for the selected device. A file that is no sound
// EDID block is not sent; `refused` says why. One that is sent but keeps a
// capture device from receiving sound is sent with `warned`.
FileDialog {
    objectName: "edidFileDialog"
    title: "Select EDID file"
    nameFilters: ["bin files (*.bin)"]
    folder: shortcuts.home

    signal refused(string reason)
    signal warned(string warning)

    onAccepted: {
        const path = FileUrl.localPathFromUrl(fileUrls[0])
        const check = DeviceRules.checkEdidFile(path)
        if (check.problem !== "") {
            refused(check.problem)
            return
        }
        AppActions.setPreferredEdid(MainStore.selectDeviceId, 0, path)
        if (check.warning !== "")
            warned(check.warning)
    }
}
