import QtQuick 2.15
import "../../qml/actions"
import "../../qml/stores"
import "../../qml/views"

// The real content view on the real store, with an action spy and helpers that play
// the engine's part: listing devices and reporting what was read from them.
Item {
    id: fixture

    property alias content: content
    property alias spy: spy

    width: 530
    height: 340

    Content {
        id: content
        // The page tests reach into every page from the start.
        Component.onCompleted: scene.showEveryPage()
    }

    SceneHelper {
        id: scene
    }

    ActionSpy {
        id: spy
    }

    function deviceList() {
        return findIn(content, "deviceListView");
    }

    function findIn(item, objectName) {
        if (item.objectName === objectName)
            return item;
        for (let index = 0; index < item.children.length; ++index) {
            const found = findIn(item.children[index], objectName);
            if (found !== null)
                return found;
        }
        return null;
    }

    // Starts over with the given devices listed, device 0 selected, the given page
    // shown and no recorded actions. Each device is { hwID, fwVer } plus optional
    // values read back when it was opened: { volume, audioInput, transferPipe,
    // preferredEdid, resolution: [enable, width, height, framerate] }.
    function reset(devices, page) {
        content.enableVersionMsg = true;
        // A search is dropped while an update runs: end one a test left running.
        if (MainStore.firmwareUpdateRunning)
            AppActions.updateProgress(0, 100);
        AppActions.enumUsbDevicesQuery();
        devices.forEach((device, deviceNum) => AppActions.enumUsbDevicesReply(device.hwID, deviceNum));
        devices.forEach((device, id) => {
            AppActions.createDeviceResult(id, device.hwID, device.name || "Vexon HD+",
                                          device.fwVer || "22.07.12", "SN" + id);
            if (device.volume !== undefined)
                AppActions.deviceAudioVolume(id, device.volume);
            if (device.audioInput !== undefined)
                AppActions.deviceAudioInput(id, device.audioInput);
            if (device.transferPipe !== undefined)
                AppActions.deviceTransferPipe(id, device.transferPipe);
            if (device.preferredEdid !== undefined)
                AppActions.preferredEdid(id, device.preferredEdid);
            if (device.resolution !== undefined)
                AppActions.fixedSingleCustomizedResolution(id, ...device.resolution);
        });
        AppActions.selectPage(page);
        // The list makes its first row current when it lays out; that selection is
        // part of listing, so it happens before the test starts.
        deviceList().forceLayout();
        spy.clear();
    }

    // The set actions the views sent, in order, leaving out the store's own traffic.
    function sentTypes() {
        return spy.types().filter(type => type !== "selectDevice" && type !== "selectPage");
    }
}
