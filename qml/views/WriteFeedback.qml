import QtQml 2.15
import QuickFlux 1.1
import "../actions"
import "../stores"

// Turns a setting written to a device and read back from it into one line for the
// status line: which device, which setting, and what the device now reports. A value
// read when a device opens was not asked for and says nothing.
QtObject {
    id: feedback

    signal report(string message)

    // Device id to the names of the settings written to it and not yet read back.
    property var awaited: ({})

    function await(id, setting) {
        const names = awaited[id] || [];
        if (names.indexOf(setting) === -1)
            names.push(setting);
        awaited[id] = names;
    }

    function readBack(id, setting, shown) {
        const names = awaited[id] || [];
        const at = names.indexOf(setting);
        const row = MainStore.rowOfDevice(id);
        if (at === -1 || row === -1)
            return;
        names.splice(at, 1);
        const device = MainStore.deviceNameModel.get(row);
        report(setting + " of " + device.devName + " [" + device.serialNumber + "] is now " + shown + ".");
    }

    function choiceName(model, index) {
        return index >= 0 && index < model.count ? model.get(index).name : String(index);
    }

    property Connections listener: Connections {
        target: AppDispatcher

        function onDispatched(type, message) {
            switch (type) {
            case ActionTypes.setPreferredEdid: feedback.await(message.id, "Preferred EDID"); break;
            case ActionTypes.setDeviceAudioInput: feedback.await(message.id, "Audio input"); break;
            case ActionTypes.setDeviceAudioVolume: feedback.await(message.id, "Volume"); break;
            case ActionTypes.setTransferPipe: feedback.await(message.id, "Transfer pipe"); break;
            case ActionTypes.enumUsbDevicesQuery: feedback.awaited = {}; break;
            case ActionTypes.preferredEdid:
                feedback.readBack(message.id, "Preferred EDID",
                                  feedback.choiceName(MainStore.preferredEdidModel, message.index));
                break;
            case ActionTypes.deviceAudioInput: {
                const row = MainStore.rowOfDevice(message.id);
                const device = row === -1 ? null : MainStore.deviceNameModel.get(row);
                feedback.readBack(message.id, "Audio input",
                                  feedback.choiceName(MainStore.audioInputsOf(device), message.index));
                break;
            }
            case ActionTypes.deviceAudioVolume: feedback.readBack(message.id, "Volume", message.volume); break;
            case ActionTypes.deviceTransferPipe:
                feedback.readBack(message.id, "Transfer pipe",
                                  feedback.choiceName(MainStore.transferPipeModel, message.index));
                break;
            }
        }
    }
}
