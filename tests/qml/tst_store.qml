import QtQuick 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

TestCase {
    id: testCase
    name: "RootStore"

    ActionSpy {
        id: spy
    }

    // Read the way the views read the selected device.
    readonly property int selectedVolume: MainStore.selectedDevice ? MainStore.selectedDevice.volume : -1

    function init() {
        // A search is dropped while an update runs: end one a test left running.
        if (MainStore.firmwareUpdateRunning)
            AppActions.updateProgress(0, 100);
        MainStore.recoveryMode = false;
        MainStore.recoverFirmwareFailedMsgVisible = false;
        MainStore.updateFirmwareFailedMsgVisible = false;
        AppActions.selectPage(0);
        AppActions.setImageFilePath("");
        AppActions.volumeSliderPressedChanged(0);
        AppActions.enumUsbDevicesQuery();
        spy.clear();
    }

    // Lists the devices the way the engine would: one reply per camera, then a
    // result for every device the store asked to open whose id is in `opened`.
    function listDevices(hwIDs, opened) {
        spy.clear();
        hwIDs.forEach((hwID, deviceNum) => AppActions.enumUsbDevicesReply(hwID, deviceNum));
        const requests = spy.ofType("createDevice");
        for (const request of requests) {
            if (opened === undefined || opened.indexOf(request.id) !== -1)
                AppActions.createDeviceResult(request.id, request.hwID, "Vexon HD+", "22.07.12",
                                              "SN" + request.id);
        }
        return requests;
    }

    function rowIds() {
        const ids = [];
        for (let row = 0; row < MainStore.deviceNameModel.count; ++row)
            ids.push(MainStore.deviceNameModel.get(row).id);
        return ids;
    }

    function rowSnapshot() {
        const rows = [];
        for (let row = 0; row < MainStore.deviceNameModel.count; ++row)
            rows.push(JSON.stringify(MainStore.deviceNameModel.get(row)));
        return rows;
    }

    Component {
        id: storeComponent
        RootStore {}
    }

    // The program lists its devices once at start without a search action before
    // it, so a new store must behave as one a search has just emptied.
    function test_aNewStoreListsLikeASearchedOne() {
        const store = createTemporaryObject(storeComponent, testCase);
        verify(store);
        compare(store.deviceNameModel.count, 0);
        compare(store.selectedDevice, null);
        compare(store.imageFilePath, "");

        AppActions.enumUsbDevicesReply("4F195300", 0);
        AppActions.enumUsbDevicesReply("4F195301", 1);
        compare(store.deviceCount, 2);
        AppActions.createDeviceResult(0, "4F195300", "Vexon HD+", "22.07.12", "SN0");
        AppActions.createDeviceResult(1, "4F195301", "Vexon SDI+", "22.07.12", "SN1");
        compare(store.deviceNameModel.count, 2);
        compare([0, 1].map(row => store.deviceNameModel.get(row).id), [0, 1]);
        compare(store.selectedDevice.hwID, "4F195300");

        // Nothing of a firmware update or recovery shows before one is asked for.
        compare(store.updateProgressBarVisible, false);
        compare(store.recoveryMode, false);
        compare(store.recoverBusyIndicatorRunning, false);
        compare(store.recoverFirmwareFailedMsgVisible, false);

        // The first click on the volume icon mutes and remembers the volume.
        AppActions.deviceAudioVolume(0, 40);
        AppActions.volumeSliderReleased();
        compare(store.deviceNameModel.get(0).volume, 0);
        compare(store.deviceNameModel.get(0).tempVolume, 40);
    }

    function test_pagesStartOnFirmware() {
        const pages = createTemporaryObject(storeComponent, testCase).settingsPagesModel;
        compare([0, 1, 2, 3].map(row => pages.get(row).visiblePage), [true, false, false, false]);
    }

    function test_repliesAskToOpenSupportedDevices_data() {
        return [
            { tag: "one supported, one unsupported", replies: ["4F195300", "046D0825"],
              ids: [0], hwIDs: ["4F195300"] },
            { tag: "unsupported first", replies: ["046D0825", "4F195301"], ids: [0], hwIDs: ["4F195301"] },
            { tag: "every supported device",
              replies: ["7E3DF57A", "7E3DF57B", "7E3DB57A", "7E3DB57B", "4F195300", "4F195301"],
              ids: [0, 1, 2, 3, 4, 5],
              hwIDs: ["7E3DF57A", "7E3DF57B", "7E3DB57A", "7E3DB57B", "4F195300", "4F195301"] },
            { tag: "lower case", replies: ["4f195300"], ids: [], hwIDs: [] },
            { tag: "unknown product part", replies: ["4F195302"], ids: [], hwIDs: [] },
            { tag: "passes the text search, not a key", replies: ["RX5120", "F195", ""], ids: [], hwIDs: [] }
        ];
    }

    function test_repliesAskToOpenSupportedDevices(data) {
        const requests = listDevices(data.replies, []);
        compare(requests.map(request => request.id), data.ids);
        compare(requests.map(request => request.deviceNum), data.ids);
        compare(requests.map(request => request.hwID), data.hwIDs);
        for (const request of requests)
            compare(request.deviceID, "RX5120 USB");
        compare(MainStore.deviceCount, data.ids.length);
        compare(MainStore.deviceNameModel.count, 0);
    }

    function test_twoDevicesAreListedAndTheFirstSelected() {
        listDevices(["4F195300", "4F195301"]);
        compare(rowIds(), [0, 1]);
        compare(MainStore.selectDeviceId, 0);
        compare(MainStore.selectedRow, 0);
        compare(MainStore.selectedDevice.hwID, "4F195300");
    }

    function test_resultAppendsRow() {
        listDevices(["4F195301"], []);
        AppActions.createDeviceResult(0, "4F195301", "Vexon HD+", "22.07.12", "ABC123");
        const row = MainStore.deviceNameModel.get(0);
        const expected = {
            "id": 0, "name": "Vexon HD+ (22.07.12) [ABC123]", "devName": "Vexon HD+",
            "hwID": "4F195301", "fwVer": "22.07.12", "signalStatus": "no signal", "preferredEdid": 0,
            "transferPipe": 0, "audioInput": 0, "volume": 0, "outputEnable": false,
            "outputWidth": 1920, "outputHeight": 1080, "outputFPS": 0
        };
        for (const field in expected)
            compare(row[field], expected[field], field);
    }

    function test_rowActionsChangeTheRowWithTheirId_data() {
        return [
            { tag: "signal status", emitIt: id => AppActions.deviceSignalStatus(id, "1920x1080p @60.00"),
              field: "signalStatus", value: "1920x1080p @60.00" },
            { tag: "preferred EDID", emitIt: id => AppActions.preferredEdid(id, 3), field: "preferredEdid", value: 3 },
            { tag: "audio input", emitIt: id => AppActions.deviceAudioInput(id, 4), field: "audioInput", value: 4 },
            { tag: "transfer pipe", emitIt: id => AppActions.deviceTransferPipe(id, 1), field: "transferPipe", value: 1 },
            { tag: "volume", emitIt: id => AppActions.deviceAudioVolume(id, 55), field: "volume", value: 55 },
            { tag: "output resolution", emitIt: id => AppActions.fixedSingleCustomizedResolution(id, true, 1280, 720, 30),
              field: "outputWidth", value: 1280 }
        ];
    }

    function test_rowActionsChangeTheRowWithTheirId(data) {
        listDevices(["4F195300", "4F195301"]);
        const untouched = MainStore.deviceNameModel.get(0)[data.field];
        data.emitIt(1);
        compare(MainStore.deviceNameModel.get(1)[data.field], data.value);
        compare(MainStore.deviceNameModel.get(0)[data.field], untouched);

        // An id without a row changes nothing.
        const before = rowSnapshot();
        data.emitIt(2);
        data.emitIt("");
        compare(rowSnapshot(), before);
    }

    function test_selectDevice_data() {
        return [
            { tag: "another device", id: 1, selected: 1 },
            { tag: "no current row", id: "", selected: 0 },
            { tag: "no such device", id: 5, selected: 0 },
            { tag: "id as text", id: "1", selected: 0 }
        ];
    }

    function test_selectDevice(data) {
        listDevices(["4F195300", "4F195301"]);
        AppActions.setDeviceName(0, "Studio");
        AppActions.selectDevice(data.id);
        compare(MainStore.selectDeviceId, data.selected);
        compare(MainStore.selectedRow, data.selected);
        compare(MainStore.isDeviceNameChanged, data.selected === 0);
    }

    function test_selectDeviceIgnoredWhileNothingSelected() {
        listDevices(["4F195300", "4F195301"]);
        MainStore.selectDeviceId = -1;
        AppActions.selectDevice(1);
        compare(MainStore.selectDeviceId, -1);
        compare(MainStore.selectedDevice, null);
    }

    function test_selectedDeviceFollowsItsRow() {
        listDevices(["4F195300", "4F195301"]);
        AppActions.deviceAudioVolume(0, 35);
        compare(selectedVolume, 35);
        AppActions.selectDevice(1);
        compare(selectedVolume, 0);
        AppActions.deviceAudioVolume(1, 80);
        compare(selectedVolume, 80);
        AppActions.enumUsbDevicesQuery();
        compare(selectedVolume, -1);
    }

    function test_selectPageShowsOnePage_data() {
        return [{ tag: "Settings", index: 1 }, { tag: "UVC modes", index: 3 }, { tag: "Firmware", index: 0 }];
    }

    function test_selectPageShowsOnePage(data) {
        AppActions.selectPage(2);
        AppActions.selectPage(data.index);
        const visible = [0, 1, 2, 3].map(row => MainStore.settingsPagesModel.get(row).visiblePage);
        compare(visible, [0, 1, 2, 3].map(row => row === data.index));
    }

    function test_outputResolution_data() {
        return [
            { tag: "30 fps", rates: [30], fps: 2 },
            { tag: "unknown rate on a new row", rates: [25], fps: 0 },
            { tag: "unknown rate keeps the last", rates: [50, 25], fps: 1 },
            { tag: "20 fps", rates: [20], fps: 4 }
        ];
    }

    function test_outputResolution(data) {
        listDevices(["4F195300", "4F195301"]);
        for (const rate of data.rates)
            AppActions.fixedSingleCustomizedResolution(1, true, 1280, 720, rate);
        const row = MainStore.deviceNameModel.get(1);
        compare(row.outputEnable, true);
        compare(row.outputWidth, 1280);
        compare(row.outputHeight, 720);
        compare(row.outputFPS, data.fps);
        compare(MainStore.deviceNameModel.get(0).outputWidth, 1920);
    }

    // Each step is an action and the state of row 0 after it: [volume, tempVolume].
    function test_volumeToggle_data() {
        const click = () => AppActions.volumeSliderReleased();
        const slider = volume => () => AppActions.volumeSliderPressedChanged(volume);
        const readBack = volume => () => AppActions.deviceAudioVolume(0, volume);
        return [
            { tag: "mute and restore",
              steps: [[readBack(40), 40, 0], [click, 0, 40], [click, 40, 40], [click, 0, 40]] },
            { tag: "the first click after a drag mutes",
              steps: [[readBack(40), 40, 0], [slider(70), 70, 70], [click, 0, 70], [click, 70, 70]] },
            { tag: "a release at zero keeps the level to restore",
              steps: [[readBack(40), 40, 0], [slider(0), 0, 40], [click, 40, 40]] },
            { tag: "zero as text is no level", steps: [[readBack(40), 40, 0], [slider("0"), 40, 0]] },
            { tag: "a read-back of zero keeps the level to restore",
              steps: [[slider(30), 30, 30], [click, 0, 30], [readBack(0), 0, 30], [click, 30, 30]] },
            { tag: "a read-back above zero is muted by the next click",
              steps: [[slider(30), 30, 30], [click, 0, 30], [readBack(60), 60, 30], [click, 0, 60]] }
        ];
    }

    function test_volumeToggle(data) {
        listDevices(["4F195300"]);
        data.steps.forEach((step, index) => {
            step[0]();
            const row = MainStore.deviceNameModel.get(0);
            compare([row.volume, row.tempVolume], step.slice(1), "after step " + index);
        });
    }

    // The level dragged on one device is never what another device's icon restores.
    function test_volumeToggleIsPerDevice() {
        listDevices(["4F195300", "4F195301"]);
        AppActions.deviceAudioVolume(1, 50);
        AppActions.volumeSliderPressedChanged(22);
        AppActions.selectDevice(1);
        AppActions.volumeSliderReleased();
        compare(MainStore.deviceNameModel.get(1).volume, 0);
        AppActions.volumeSliderReleased();
        compare(MainStore.deviceNameModel.get(1).volume, 50);
        compare(MainStore.deviceNameModel.get(0).volume, 22);

        AppActions.selectDevice(0);
        AppActions.volumeSliderReleased();
        AppActions.volumeSliderReleased();
        compare(MainStore.deviceNameModel.get(0).volume, 22);
        compare(MainStore.deviceNameModel.get(1).volume, 50);
    }

    function test_volumeClickWithoutDevice() {
        AppActions.volumeSliderReleased();
        AppActions.volumeSliderPressedChanged(40);
        compare(MainStore.deviceNameModel.count, 0);
    }

    function test_firmwareStartShowsProgressBar_data() {
        return [
            { tag: "update", emitIt: () => AppActions.updateFirmware(0, "/fw.img"), recovery: false, visible: true },
            { tag: "recover", emitIt: () => AppActions.recoverFirmware("/fw.img"), recovery: false, visible: true },
            { tag: "update in recovery mode", emitIt: () => AppActions.updateFirmware(0, "/fw.img"),
              recovery: true, visible: false },
            { tag: "recover in recovery mode", emitIt: () => AppActions.recoverFirmware("/fw.img"),
              recovery: true, visible: false }
        ];
    }

    function test_firmwareStartShowsProgressBar(data) {
        MainStore.recoveryMode = data.recovery;
        data.emitIt();
        compare(MainStore.updateProgressBarVisible, data.visible);
    }

    // State before: progress 30, busy indicator on, bar hidden, no failure message.
    function test_updateProgress_data() {
        return [
            { tag: "progress", recovery: false, progress: 55, value: 55, bar: false, busy: true, failed: false },
            { tag: "progress in recovery mode", recovery: true, progress: 5, value: 5, bar: true, busy: false,
              failed: false },
            { tag: "failure", recovery: false, progress: -1, value: 30, bar: false, busy: false, failed: true },
            { tag: "failure in recovery mode", recovery: true, progress: -1, value: 30, bar: false, busy: false,
              failed: true }
        ];
    }

    function test_updateProgress(data) {
        AppActions.updateProgress(0, 30);
        MainStore.recoveryMode = data.recovery;
        MainStore.recoverBusyIndicatorRunning = true;
        AppActions.updateProgress(0, data.progress);
        compare(MainStore.updateProgressValue, data.value);
        compare(MainStore.updateProgressBarVisible, data.bar);
        compare(MainStore.recoverBusyIndicatorRunning, data.busy);
        compare(MainStore.recoverFirmwareFailedMsgVisible, data.failed);
    }

    // From the request until the reading is 100 or -1 no search may run: it would
    // close the device being written. Afterwards searches work again.
    function test_searchDroppedWhileFirmwareRuns_data() {
        const endings = [100, -1];
        const rows = [];
        for (const ending of endings) {
            rows.push({ tag: "update, ends " + ending, recovery: false, ending: ending });
            rows.push({ tag: "recovery, ends " + ending, recovery: true, ending: ending });
        }
        return rows;
    }

    function test_searchDroppedWhileFirmwareRuns(data) {
        listDevices(["4F195300", "4F195301"]);
        compare(MainStore.firmwareUpdateRunning, false);
        if (data.recovery)
            AppActions.recoverFirmware("/fw.img");
        else
            AppActions.updateFirmware(1, "/fw_Tarvell_.img");
        compare(MainStore.firmwareUpdateRunning, true);
        AppActions.updateProgress(1, 40);
        spy.clear();

        AppActions.enumUsbDevicesQuery();
        compare(MainStore.deviceNameModel.count, 2);
        compare(MainStore.selectDeviceId, 0);
        compare(MainStore.updateProgressValue, 40);
        compare(MainStore.requestDeviceSearch(), false);
        compare(spy.ofType("enumUsbDevicesQuery").length, 1);
        compare(MainStore.deviceNameModel.count, 2);

        AppActions.updateProgress(1, data.ending);
        compare(MainStore.firmwareUpdateRunning, false);
        spy.clear();
        compare(MainStore.requestDeviceSearch(), true);
        compare(spy.types(), ["enumUsbDevicesQuery"]);
        compare(MainStore.deviceNameModel.count, 0);
    }

    function test_updatingDeviceIsNamedByItsRow() {
        listDevices(["4F195300", "4F195301"]);
        AppActions.updateFirmware(1, "/fw_Tarvell_.img");
        compare(MainStore.updatingDeviceName, "Vexon HD+ (22.07.12) [SN1]");
        AppActions.updateProgress(1, 100);
        AppActions.recoverFirmware("/fw.img");
        compare(MainStore.updatingDeviceName, "");
    }

    // A -1 tells an update's failure apart from a recovery's; one with no job
    // running keeps the recovery message.
    function test_failureMessageFollowsTheJob_data() {
        return [
            { tag: "update", start: () => AppActions.updateFirmware(0, "/fw_Tarvell_.img"),
              update: true, recover: false },
            { tag: "recovery", start: () => AppActions.recoverFirmware("/fw.img"), update: false,
              recover: true },
            { tag: "nothing running", start: () => {}, update: false, recover: true },
            { tag: "update already done", start: () => {
                AppActions.updateFirmware(0, "/fw_Tarvell_.img");
                AppActions.updateProgress(0, 100);
            }, update: false, recover: true },
        ];
    }

    function test_failureMessageFollowsTheJob(data) {
        listDevices(["4F195300"]);
        data.start();
        AppActions.updateProgress(0, -1);
        compare(MainStore.updateFirmwareFailedMsgVisible, data.update);
        compare(MainStore.recoverFirmwareFailedMsgVisible, data.recover);
        compare(MainStore.firmwareUpdateRunning, false);
    }

    function test_newImagePathResetsProgress() {
        AppActions.updateProgress(0, 40);
        AppActions.setImageFilePath("/home/user/fw.img");
        compare(MainStore.imageFilePath, "/home/user/fw.img");
        compare(MainStore.updateProgressValue, 0);
    }

    function test_queryResetsViewState() {
        listDevices(["4F195300", "4F195301"]);
        AppActions.selectDevice(1);
        AppActions.selectPage(2);
        AppActions.setImageFilePath("/fw.img");
        AppActions.updateFirmware(1, "/fw.img");
        AppActions.updateProgress(1, 60);
        // Ended: a search during an update is dropped.
        AppActions.updateProgress(1, -1);
        AppActions.setDeviceName(1, "Studio");
        MainStore.recoveryMode = true;
        MainStore.recoverBusyIndicatorRunning = true;
        MainStore.recoverFirmwareFailedMsgVisible = true;

        AppActions.enumUsbDevicesQuery();

        compare(MainStore.deviceNameModel.count, 0);
        compare(MainStore.deviceCount, 0);
        compare(MainStore.selectDeviceId, -1);
        compare(MainStore.updateProgressValue, 0);
        compare(MainStore.updateProgressBarVisible, false);
        compare(MainStore.isDeviceNameChanged, false);
        compare(MainStore.recoveryMode, false);
        compare(MainStore.recoverBusyIndicatorRunning, false);
        // Kept:
        compare(MainStore.imageFilePath, "/fw.img");
        compare(MainStore.settingsPagesModel.get(2).visiblePage, true);
        compare(MainStore.recoverFirmwareFailedMsgVisible, true);
    }

    function test_deviceThatFailsToOpenShiftsNoActions() {
        listDevices(["4F195300", "4F195301", "7E3DF57A"], [0, 2]);
        compare(rowIds(), [0, 2]);

        AppActions.deviceSignalStatus(2, "1920x1080p @60.00");
        AppActions.deviceAudioVolume(2, 25);
        AppActions.deviceSignalStatus(1, "720x480i @59.94");
        compare(MainStore.deviceNameModel.get(1).signalStatus, "1920x1080p @60.00");
        compare(MainStore.deviceNameModel.get(0).signalStatus, "no signal");

        AppActions.selectDevice(2);
        compare(MainStore.selectDeviceId, 2);
        compare(MainStore.selectedRow, 1);
        compare(MainStore.selectedDevice.hwID, "7E3DF57A");
        AppActions.volumeSliderReleased();
        compare(MainStore.deviceNameModel.get(1).tempVolume, 25);
        compare(MainStore.deviceNameModel.get(1).volume, 0);
        compare(MainStore.deviceNameModel.get(0).volume, 0);
    }

    function test_staleResultsAreIgnored_data() {
        return [
            { tag: "before any new reply", replies: [], results: [0], rows: [] },
            { tag: "id not handed out since the query", replies: ["4F195300"], results: [1, 0], rows: [0] },
            { tag: "id that already has a row", replies: ["4F195300"], results: [0, 0], rows: [0] },
            { tag: "id as text", replies: ["4F195300"], results: ["0"], rows: [] },
            { tag: "result of the earlier search after a recovery's id", replies: [], recover: true,
              results: [1], rows: [] }
        ];
    }

    function test_staleResultsAreIgnored(data) {
        listDevices(["4F195300", "4F195301"], []);
        AppActions.enumUsbDevicesQuery();
        listDevices(data.replies, []);
        if (data.recover)
            AppActions.recoverFirmware("/fw.img");
        for (const id of data.results)
            AppActions.createDeviceResult(id, "4F195300", "Vexon HD+", "22.07.12", "SN" + id);
        compare(rowIds(), data.rows);
        compare(MainStore.selectDeviceId, data.rows.length > 0 ? data.rows[0] : -1);
    }

    // A recovery's device takes the next free id: the store hands it out when it
    // sees the request, lists the result and selects it; the rows already listed
    // keep their ids.
    function test_recoveredDeviceIsListedAndSelected_data() {
        return [
            { tag: "nothing listed", listed: [], recoveredId: 0, rows: [0] },
            { tag: "two devices listed", listed: ["4F195300", "4F195301"], recoveredId: 2, rows: [0, 1, 2] },
            { tag: "after a device that failed to open", listed: ["4F195300", "4F195301"], opened: [0],
              recoveredId: 2, rows: [0, 2] }
        ];
    }

    function test_recoveredDeviceIsListedAndSelected(data) {
        listDevices(data.listed, data.opened);
        AppActions.setDeviceName(0, "Studio");

        AppActions.recoverFirmware("/fw_Tarvell_.img");
        compare(MainStore.deviceCount, data.recoveredId + 1);
        AppActions.createDeviceResult(data.recoveredId, "4F195300", "Vexon HD+", "22.07.12", "RECOVERED");

        compare(rowIds(), data.rows);
        compare(MainStore.selectDeviceId, data.recoveredId);
        compare(MainStore.selectedDevice.name, "Vexon HD+ (22.07.12) [RECOVERED]");
        compare(MainStore.isDeviceNameChanged, false);
    }

    function test_recoveryWithoutPathHandsOutNoId() {
        listDevices(["4F195300"]);
        AppActions.recoverFirmware("");
        compare(MainStore.deviceCount, 1);
        AppActions.createDeviceResult(1, "4F195300", "Vexon HD+", "22.07.12", "LATE");
        compare(rowIds(), [0]);
    }

    // Only the result of the recovery is selected: a second device listed by a
    // later search leaves the first one selected.
    function test_searchForgetsTheRecoveredId() {
        AppActions.recoverFirmware("/fw.img");
        AppActions.updateProgress(0, -1);
        AppActions.enumUsbDevicesQuery();
        listDevices(["4F195300", "4F195301"]);
        compare(rowIds(), [0, 1]);
        compare(MainStore.selectDeviceId, 0);
    }
}

