import QtQml 2.15
import "../../qml/actions"
import "../../qml/stores"
import "../../qml/views/FileUrl.js" as FileUrl

// Shared by the view tests: finds live scene objects by objectName and brings the
// one store back to its start state between tests.
QtObject {
    // Walks items, their non-visual data (timers, dialogs, popups), popup contents and
    // the objects of loaders.
    function find(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        var nested = []
        // An item's data holds its children and its non-visual objects alike.
        var owned = root.data !== undefined ? root.data : root.children
        if (owned !== undefined) {
            for (var i = 0; i < owned.length; ++i)
                nested.push(owned[i])
        }
        if (root.contentItem !== undefined && root.contentItem && root.contentItem.parent)
            nested.push(root.contentItem.parent)
        // A loader's object once it is made (dialogs are made when first needed).
        if (root.sourceComponent !== undefined && root.item)
            nested.push(root.item)
        for (var k = 0; k < nested.length; ++k) {
            if (nested[k] === root)
                continue
            var found = find(nested[k], name)
            if (found)
                return found
        }
        return null
    }

    // The pages after the first are made when first shown: shows each once, then
    // the first again, so that every page exists.
    function showEveryPage() {
        for (var page = 1; page < 4; ++page)
            AppActions.selectPage(page)
        AppActions.selectPage(0)
    }

    // A sound image on disk, as the page's file check wants it.
    function soundImagePath() {
        return FileUrl.localPathFromUrl(Qt.resolvedUrl("data/update_Tarvell_22.08.01.img"))
    }

    function resetStore() {
        // A search is dropped while an update runs: end one a test left running.
        if (MainStore.firmwareUpdateRunning)
            AppActions.updateProgress(0, 100)
        AppActions.enumUsbDevicesQuery()
        AppActions.selectPage(0)
        AppActions.setImageFilePath("")
        MainStore.recoverFirmwareFailedMsgVisible = false
        MainStore.updateFirmwareFailedMsgVisible = false
    }

    // Lists and opens one supported device as discovery and the engine report it,
    // with its full serial text (serialText, "SERIAL-<id>" unless given);
    // returns its device id.
    function addDevice(serialNumber, serialText) {
        AppActions.enumUsbDevicesReply("4F195300", 0)
        var id = MainStore.deviceCount - 1
        AppActions.createDeviceResult(id, "4F195300", "Vexon HD+", "22.07.12",
                                      serialNumber === undefined ? "SER" + id : serialNumber)
        AppActions.deviceSerialText(id, serialText === undefined ? "SERIAL-" + id : serialText)
        return id
    }
}
