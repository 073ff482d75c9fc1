import QtQml 2.15
import QuickFlux 1.1
import Vexon.Rules 1.0
import "../actions"
import "../stores"

// Turns a setting written to a device into one line for the status line: what the
// device reports when it is read back, or that it did not take the value. A value
// read when a device opens was not asked for and says nothing.
QtObject {
    id: feedback

    signal report(string message)
    signal refusal(string message)

    // Device id to the names of the settings written to it and not yet answered.
    property var awaited: ({})

    function await(id, setting) {
        const names = awaited[id] || [];
        if (names.indexOf(setting) === -1)
            names.push(setting);
        awaited[id] = names;
    }

    // The device row of an awaited answer, which stops being awaited; null for an
    // answer nothing waits for.
    function answered(id, setting) {
        const names = awaited[id] || [];
        const at = names.indexOf(setting);
        const row = MainStore.rowOfDevice(id);
        if (at === -1 || row === -1)
            return null;
        names.splice(at, 1);
        return MainStore.deviceNameModel.get(row);
    }

    function readBack(id, setting, shown) {
        const device = answered(id, setting);
        if (!device)
            return;
        const words = DeviceRules.settingWords(setting);
        report(words.charAt(0).toUpperCase() + words.slice(1) + " of " + device.devName
               + " [" + device.serialNumber + "] is now " + shown + ".");
    }

    // A refusal is told even when the write came from elsewhere: the device did not
    // take something the user asked for.
    function refused(id, setting) {
        answered(id, setting);
        const row = MainStore.rowOfDevice(id);
        if (row === -1)
            return;
        const device = MainStore.deviceNameModel.get(row);
        refusal(DeviceRules.writeRefusedSentence(device.devName, device.serialNumber, setting));
    }

    function choiceName(model, index) {
        return index >= 0 && index < model.count ? model.get(index).name : String(index);
    }

    property Connections listener: Connections {
        target: AppDispatcher

        function onDispatched(type, message) {
            switch (type) {
            case ActionTypes.setPreferredEdid: feedback.await(message.id, "edid"); break;
            case ActionTypes.setDeviceAudioInput: feedback.await(message.id, "audio-input"); break;
            case ActionTypes.setDeviceAudioVolume: feedback.await(message.id, "volume"); break;
            case ActionTypes.setTransferPipe: feedback.await(message.id, "transfer-pipe"); break;
            case ActionTypes.setFixedSingleCustomizedResolution: feedback.await(message.id, "output"); break;
            case ActionTypes.enumUsbDevicesQuery: feedback.awaited = {}; break;
            case ActionTypes.deviceWriteFailed: feedback.refused(message.id, message.setting); break;
            case ActionTypes.preferredEdid:
                feedback.readBack(message.id, "edid",
                                  feedback.choiceName(MainStore.preferredEdidModel, message.index));
                break;
            case ActionTypes.deviceAudioInput: {
                const row = MainStore.rowOfDevice(message.id);
                const device = row === -1 ? null : MainStore.deviceNameModel.get(row);
                feedback.readBack(message.id, "audio-input",
                                  feedback.choiceName(MainStore.audioInputsOf(device), message.index));
                break;
            }
            case ActionTypes.deviceAudioVolume: feedback.readBack(message.id, "volume", message.volume); break;
            case ActionTypes.deviceTransferPipe:
                feedback.readBack(message.id, "transfer-pipe",
                                  feedback.choiceName(MainStore.transferPipeModel, message.index));
                break;
            case ActionTypes.fixedSingleCustomizedResolution:
                feedback.readBack(message.id, "output",
                                  DeviceRules.fixedOutputText(!!message.enable, message.width,
                                                              message.height, message.framerate));
                break;
            }
        }
    }
}
