import QtQuick 2.15
import QtTest 1.15
import QuickFlux 1.1
import "../../qml/actions"

TestCase {
    id: testCase
    name: "QuickFlux"

    ActionSpy {
        id: spy
    }

    // Every filter of this store writes what it saw into `log`.
    property var log: []
    // What the handlers of the ordering test emit; empty outside that test.
    property var emitDuringSelectPage: []
    property var emitDuringSelectDevice: []

    function note(entry) {
        log = log.concat([entry]);
    }

    Store {
        id: store
        bindSource: AppActions

        ListModel {
            id: bystander
        }

        Filter {
            type: ActionTypes.selectPage
            onDispatched: {
                testCase.note("single:" + type + ":" + message.index);
                testCase.emitDuringSelectPage.forEach(emitIt => emitIt());
            }
        }

        Filter {
            types: [ActionTypes.selectPage, ActionTypes.selectDevice, "custom"]
            onDispatched: {
                testCase.note("list:" + type);
                if (type === ActionTypes.selectDevice)
                    testCase.emitDuringSelectDevice.forEach(emitIt => emitIt());
            }
        }

        Filter {
            type: ActionTypes.exitApp
            onDispatched: testCase.note("exit:" + type)
        }
    }

    ActionCreator {
        id: localCreator
        signal ping
    }

    KeyTable {
        id: localKeys
        property string plain
        property string preset: "kept"
        property int number: 0
    }

    readonly property var actionNames: [
        "exitApp", "selectDevice", "selectPage", "setImageFilePath", "volumeSliderReleased",
        "volumeSliderPressedChanged", "enumUsbDevicesQuery", "enumUsbDevicesReply", "createDevice",
        "createDeviceResult", "deviceSignalStatus", "setPreferredEdid", "preferredEdid",
        "setDeviceAudioInput", "deviceAudioInput", "setDeviceAudioVolume", "deviceAudioVolume",
        "setTransferPipe", "deviceTransferPipe", "updateFirmware", "recoverFirmware",
        "updateProgress", "setDeviceName", "setFixedSingleCustomizedResolution",
        "fixedSingleCustomizedResolution"]

    function init() {
        log = [];
        emitDuringSelectPage = [];
        emitDuringSelectDevice = [];
        spy.clear();
    }

    function test_keyTableHoldsOwnNames() {
        for (const name of actionNames) {
            compare(ActionTypes[name], name, "ActionTypes." + name);
            compare(typeof AppActions[name], "function", "AppActions." + name);
        }
        compare(localKeys.plain, "plain");
        compare(localKeys.preset, "kept");
        compare(localKeys.number, 0);
        verify(localKeys.objectName === "", "objectName stays empty");
    }

    // Only declared signals are actions: the creator's own property signals are not.
    function test_ownPropertySignalsAreNotActions() {
        localCreator.dispatcher = AppDispatcher;
        localCreator.objectName = "renamed";
        localCreator.dispatcher = null;
        localCreator.ping();
        compare(spy.types(), ["ping"]);
    }

    function test_creatorUsesAppDispatcher() {
        verify(AppActions.dispatcher === AppDispatcher);
    }

    function test_signalBecomesAction_data() {
        return [
            { tag: "no arguments", type: "exitApp", emitIt: () => AppActions.exitApp(),
              expected: {} },
            { tag: "empty string through var", type: "selectDevice",
              emitIt: () => AppActions.selectDevice(""), expected: { "id": "" } },
            { tag: "string parameter", type: "setImageFilePath",
              emitIt: () => AppActions.setImageFilePath("/tmp/a b.img"),
              expected: { "path": "/tmp/a b.img" } },
            { tag: "five parameters", type: "createDeviceResult",
              emitIt: () => AppActions.createDeviceResult(3, "4F195300", "Vexon HD+", "22.07.12", "ABC123"),
              expected: { "id": 3, "hwID": "4F195300", "deviceName": "Vexon HD+",
                          "fwVer": "22.07.12", "serialNumber": "ABC123" } },
            { tag: "bool and numbers", type: "setFixedSingleCustomizedResolution",
              emitIt: () => AppActions.setFixedSingleCustomizedResolution(1, true, 1280, 720, 29.97),
              expected: { "id": 1, "enable": true, "width": 1280, "height": 720, "framerate": 29.97 } },
            { tag: "negative number", type: "updateProgress",
              emitIt: () => AppActions.updateProgress(0, -1), expected: { "id": 0, "progress": -1 } },
            { tag: "string stays string", type: "deviceAudioVolume",
              emitIt: () => AppActions.deviceAudioVolume("0", "40"), expected: { "id": "0", "volume": "40" } }
        ];
    }

    function test_signalBecomesAction(data) {
        data.emitIt();
        compare(spy.types(), [data.type]);
        const message = spy.actions[0].message;
        compare(Object.keys(message).sort(), Object.keys(data.expected).sort());
        for (const key in data.expected) {
            // Strict: a number must not arrive as text, nor text as a number.
            verify(message[key] === data.expected[key],
                   key + ": " + JSON.stringify(message[key]) + " !== " + JSON.stringify(data.expected[key]));
        }
    }

    function test_filterSelectsByTypeOrTypes_data() {
        return [
            { tag: "type and types", emitIt: () => AppActions.selectPage(2),
              expected: ["single:selectPage:2", "list:selectPage"] },
            { tag: "types only", emitIt: () => AppActions.selectDevice(1), expected: ["list:selectDevice"] },
            { tag: "other type", emitIt: () => AppActions.exitApp(), expected: ["exit:exitApp"] },
            { tag: "no filter", emitIt: () => AppActions.enumUsbDevicesQuery(), expected: [] },
            { tag: "dispatched directly", emitIt: () => AppDispatcher.dispatch("custom", { "a": 1 }),
              expected: ["list:custom"] }
        ];
    }

    function test_filterSelectsByTypeOrTypes(data) {
        data.emitIt();
        compare(log, data.expected);
    }

    function test_actionsEmittedDuringDeliveryWaitTheirTurn() {
        emitDuringSelectPage = [() => AppActions.selectDevice(5), () => AppActions.exitApp()];
        // Emitted while selectDevice is delivered, so it goes behind exitApp.
        emitDuringSelectDevice = [() => AppActions.volumeSliderReleased()];

        AppActions.selectPage(1);

        compare(log, ["single:selectPage:1", "list:selectPage", "list:selectDevice", "exit:exitApp"]);
        compare(spy.types(), ["selectPage", "selectDevice", "exitApp", "volumeSliderReleased"]);
        compare(spy.ofType("selectDevice")[0].id, 5);
    }
}
