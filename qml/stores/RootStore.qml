import QtQml 2.15
import QtQml.Models 2.15
import QuickFlux 1.1
import Vexon.Rules 1.0
import "../actions"

// All state of the user interface. It changes only in the filters below, except
// recoveryMode, recoverBusyIndicatorRunning, recoverFirmwareFailedMsgVisible and
// updateFirmwareFailedMsgVisible, which views write directly.
Store {
    id: store

    bindSource: AppActions

    readonly property alias deviceNameModel: deviceRows
    readonly property alias settingsPagesModel: settingsPages
    readonly property alias preferredEdidModel: preferredEdids
    readonly property alias outputFrameRateModel: outputFrameRates
    readonly property alias audioInputModel: audioInputs
    readonly property alias audioInputSdiModel: audioInputsSdi
    readonly property alias transferPipeModel: transferPipes

    property string imageFilePath: ""
    property int updateProgressValue: 0
    property int deviceCount: 0
    property int selectDeviceId: -1
    property bool updateProgressBarVisible: false
    property bool isDeviceNameChanged: false
    property bool recoveryMode: false
    property bool recoverBusyIndicatorRunning: false
    property bool recoverFirmwareFailedMsgVisible: false
    // The id a running recovery's device gets, -1 when there is none.
    property int recoveredDeviceId: -1
    // A normal update ended in -1: shown as an update failure, not a recovery one.
    property bool updateFirmwareFailedMsgVisible: false
    // "update" or "recovery" from its request until the reading is 100 or -1, else "".
    property string runningFirmwareJob: ""
    // The row text of the device a running update writes to.
    property string updatingDeviceName: ""
    // Cutting an update short can leave the device unusable: while this is true no
    // search runs (it would destroy the device's handle) and closing asks first.
    readonly property bool firmwareUpdateRunning: runningFirmwareJob !== ""
    // The names of the devices the last search asked to open that did not open.
    property var unopenedDeviceNames: []
    // The serial text of the device to select again once a search that follows
    // plugged and unplugged devices lists it; "" when the search keeps nothing.
    property string reselectSerialText: ""

    // Rows are found by their device id, not by position: a device that fails to
    // open leaves no row, so later rows sit below their ids.
    readonly property int selectedRow: rowOfDevice(selectDeviceId)
    readonly property var selectedDevice: selectedRow === -1 ? null : deviceRows.get(selectedRow)

    // Every device search goes through here, so none starts during an update;
    // returns whether the search was asked for. keepSelection: the selected
    // device, found again by its serial text, stays selected.
    function requestDeviceSearch(keepSelection) {
        if (firmwareUpdateRunning)
            return false;
        reselectSerialText = keepSelection === true && selectedDevice ? selectedDevice.serialText : "";
        AppActions.enumUsbDevicesQuery();
        return true;
    }

    // Devices were plugged in or unplugged: search once nothing holds an id.
    Connections {
        target: DeviceChanges
        function onSearchDue() { store.requestDeviceSearch(true) }
    }

    // An update or a recovery holds its device's id until it ends.
    readonly property bool firmwareJobHoldsSearches: firmwareUpdateRunning || recoverBusyIndicatorRunning
    onFirmwareJobHoldsSearchesChanged: DeviceChanges.setHolding(store, firmwareJobHoldsSearches)

    function isValidDevice(hwID) {
        return DeviceRules.isSupportedDevice(hwID);
    }

    function audioInputsOf(device) {
        return device && DeviceRules.offersSdiAudioInputs(device.hwID) ? audioInputsSdi : audioInputs;
    }

    function rowOfDevice(id) {
        for (let row = 0; row < deviceRows.count; ++row) {
            if (deviceRows.get(row).id === id)
                return row;
        }
        return -1;
    }

    // Ids 0 to deviceCount - 1 were handed out since the last search; anything else
    // comes from an earlier search.
    function isHandedOut(id) {
        return DeviceRules.isHandedOutId(id, deviceCount);
    }

    // The row to change for a device id; -1, with one debug line, when there is none.
    function rowToChange(id) {
        const row = rowOfDevice(id);
        if (row === -1)
            console.debug("set: no device row with id " + id);
        return row;
    }

    function setDeviceField(id, field, value) {
        const row = rowToChange(id);
        if (row === -1)
            return false;
        deviceRows.setProperty(row, field, value);
        return true;
    }

    ListModel {
        id: deviceRows
    }

    ListModel {
        id: settingsPages
        ListElement { name: "Firmware"; visiblePage: true }
        ListElement { name: "Settings"; visiblePage: false }
        ListElement { name: "Device name"; visiblePage: false }
        ListElement { name: "UVC modes"; visiblePage: false }
    }

    // The choice lists are the ones the command line checks values against.
    ChoiceList {
        id: preferredEdids
        names: DeviceRules.preferredEdidLabels
    }

    ChoiceList {
        id: outputFrameRates
        names: DeviceRules.outputFrameRates.map(String)
    }

    ChoiceList {
        id: audioInputs
        names: DeviceRules.hdmiAudioInputLabels
    }

    ChoiceList {
        id: audioInputsSdi
        names: DeviceRules.sdiAudioInputLabels
    }

    ChoiceList {
        id: transferPipes
        names: DeviceRules.transferPipeLabels
    }

    Filter {
        type: ActionTypes.selectDevice
        onDispatched: {
            // The current selection must name a row (so nothing is chosen before the
            // first device is listed), and so must the new one.
            if (store.selectedRow === -1 || store.rowOfDevice(message.id) === -1)
                return;
            store.selectDeviceId = message.id;
            store.isDeviceNameChanged = false;
        }
    }

    Filter {
        type: ActionTypes.selectPage
        onDispatched: {
            for (let row = 0; row < settingsPages.count; ++row)
                settingsPages.setProperty(row, "visiblePage", false);
            settingsPages.setProperty(message.index, "visiblePage", true);
        }
    }

    Filter {
        type: ActionTypes.setImageFilePath
        onDispatched: {
            store.updateProgressValue = 0;
            store.imageFilePath = message.path;
        }
    }

    Filter {
        type: ActionTypes.enumUsbDevicesQuery
        onDispatched: {
            if (store.firmwareUpdateRunning)
                return;
            store.recoverBusyIndicatorRunning = false;
            store.recoveryMode = false;
            store.updateProgressBarVisible = false;
            store.deviceCount = 0;
            store.recoveredDeviceId = -1;
            store.selectDeviceId = -1;
            store.updateProgressValue = 0;
            store.isDeviceNameChanged = false;
            store.unopenedDeviceNames = [];
            deviceRows.clear();
        }
    }

    Filter {
        type: ActionTypes.enumUsbDevicesReply
        onDispatched: {
            const opening = DeviceRules.deviceToOpen(message.hwID, store.deviceCount);
            if (!opening)
                return;
            AppActions.createDevice(opening.id, opening.hwID, opening.deviceID, opening.deviceNum);
            store.deviceCount = opening.id + 1;
        }
    }

    Filter {
        type: ActionTypes.createDeviceResult
        onDispatched: {
            if (!store.isHandedOut(message.id) || store.rowOfDevice(message.id) !== -1)
                return;
            deviceRows.append({
                "id": message.id,
                "name": DeviceRules.deviceListName(message.deviceName, message.fwVer, message.serialNumber),
                "devName": message.deviceName,
                "hwID": message.hwID,
                "fwVer": message.fwVer,
                "serialText": "",
                "signalStatus": "no signal",
                "preferredEdid": 0,
                "transferPipe": 0,
                "audioInput": 0,
                "volume": 0,
                "tempVolume": 0,
                "serialNumber": message.serialNumber,
                "outputEnable": false,
                "outputWidth": 1920,
                "outputHeight": 1080,
                "outputFPS": 0
            });
            if (message.id === store.recoveredDeviceId) {
                store.selectDeviceId = message.id;
                store.isDeviceNameChanged = false;
            } else if (store.selectDeviceId === -1) {
                store.selectDeviceId = message.id;
            }
        }
    }

    Filter {
        type: ActionTypes.createDeviceFailed
        onDispatched: {
            if (!store.isHandedOut(message.id) || store.rowOfDevice(message.id) !== -1)
                return;
            const name = message.deviceName !== "" ? message.deviceName : "The device " + message.hwID;
            store.unopenedDeviceNames = store.unopenedDeviceNames.concat([name]);
        }
    }

    Filter {
        type: ActionTypes.deviceSignalStatus
        onDispatched: store.setDeviceField(message.id, "signalStatus", message.status)
    }

    Filter {
        type: ActionTypes.deviceSerialText
        onDispatched: {
            if (!store.setDeviceField(message.id, "serialText", message.serialText))
                return;
            if (store.reselectSerialText !== "" && message.serialText === store.reselectSerialText) {
                store.reselectSerialText = "";
                store.selectDeviceId = message.id;
            }
        }
    }

    Filter {
        type: ActionTypes.preferredEdid
        onDispatched: store.setDeviceField(message.id, "preferredEdid", message.index)
    }

    Filter {
        type: ActionTypes.deviceAudioInput
        onDispatched: store.setDeviceField(message.id, "audioInput", message.index)
    }

    // Each row keeps its own volume to restore, so the speaker icon of one device
    // never brings back a level set on another. A row at 0 counts as muted.
    Filter {
        type: ActionTypes.volumeSliderReleased
        onDispatched: {
            const row = store.rowToChange(store.selectDeviceId);
            if (row === -1)
                return;
            const device = deviceRows.get(row);
            if (device.volume !== 0) {
                deviceRows.setProperty(row, "tempVolume", device.volume);
                deviceRows.setProperty(row, "volume", 0);
            } else {
                deviceRows.setProperty(row, "volume", device.tempVolume);
            }
        }
    }

    // The row takes the released level at once, so the next icon click mutes what the
    // slider shows; a release at 0 keeps the level to restore.
    Filter {
        type: ActionTypes.volumeSliderPressedChanged
        onDispatched: {
            const row = store.rowToChange(store.selectDeviceId);
            if (row === -1 || !Number.isInteger(message.volume))
                return;
            const before = deviceRows.get(row).volume;
            if (message.volume !== 0 || before !== 0)
                deviceRows.setProperty(row, "tempVolume", message.volume !== 0 ? message.volume : before);
            deviceRows.setProperty(row, "volume", message.volume);
        }
    }

    Filter {
        type: ActionTypes.deviceAudioVolume
        onDispatched: store.setDeviceField(message.id, "volume", message.volume)
    }

    Filter {
        type: ActionTypes.deviceTransferPipe
        onDispatched: store.setDeviceField(message.id, "transferPipe", message.index)
    }

    Filter {
        types: [ActionTypes.updateFirmware, ActionTypes.recoverFirmware]
        onDispatched: {
            if (!store.recoveryMode)
                store.updateProgressBarVisible = true;
        }
    }

    // A recovery opens the device that came back under the next free id, as the
    // engine hands it out too: the id is taken here, and its row is selected when
    // it is listed. The devices already listed keep their rows.
    Filter {
        type: ActionTypes.updateFirmware
        onDispatched: {
            if (message.path === "")
                return;
            const row = store.rowOfDevice(message.id);
            store.runningFirmwareJob = "update";
            store.updatingDeviceName = row === -1 ? "" : deviceRows.get(row).name;
        }
    }

    Filter {
        type: ActionTypes.recoverFirmware
        onDispatched: {
            if (message.path === "")
                return;
            store.runningFirmwareJob = "recovery";
            store.updatingDeviceName = "";
            store.recoveredDeviceId = DeviceRules.recoveredDeviceId(store.deviceCount);
            store.deviceCount = store.recoveredDeviceId + 1;
        }
    }

    Filter {
        type: ActionTypes.updateProgress
        onDispatched: {
            if (message.progress === -1) {
                if (store.runningFirmwareJob === "update")
                    store.updateFirmwareFailedMsgVisible = true;
                else
                    store.recoverFirmwareFailedMsgVisible = true;
                store.recoverBusyIndicatorRunning = false;
                store.runningFirmwareJob = "";
                return;
            }
            if (message.progress === 100)
                store.runningFirmwareJob = "";
            if (store.recoveryMode) {
                store.updateProgressBarVisible = true;
                store.recoverBusyIndicatorRunning = false;
            }
            store.updateProgressValue = message.progress;
        }
    }

    Filter {
        type: ActionTypes.fixedSingleCustomizedResolution
        onDispatched: {
            const row = store.rowToChange(message.id);
            if (row === -1)
                return;
            deviceRows.setProperty(row, "outputEnable", message.enable);
            deviceRows.setProperty(row, "outputWidth", message.width);
            deviceRows.setProperty(row, "outputHeight", message.height);
            const frameRate = String(message.framerate);
            for (let rate = 0; rate < outputFrameRates.count; ++rate) {
                if (outputFrameRates.get(rate).name === frameRate)
                    deviceRows.setProperty(row, "outputFPS", rate);
            }
        }
    }

    Filter {
        type: ActionTypes.setDeviceName
        onDispatched: store.isDeviceNameChanged = true
    }
}
