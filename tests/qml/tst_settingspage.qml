import QtQuick 2.15
import QtTest 1.15
import Vexon.Rules 1.0
import QuickFlux 1.0
import "../../qml/actions"
import "../../qml/stores"

PagesFixture {
    id: fixture

    // When each volume write was dispatched, to tell one timer run from a restarted one.
    property var volumeWriteTimes: []

    Connections {
        target: AppDispatcher
        function onDispatched(type, message) {
            if (type === "setDeviceAudioVolume")
                fixture.volumeWriteTimes = fixture.volumeWriteTimes.concat([Date.now()]);
        }
    }

    PageTestCase {
        name: "SettingsPage"

        readonly property string muteIcon: "qrc:/desktop/images/mute-volume.png"
        readonly property string lowIcon: "qrc:/desktop/images/low-volume.png"
        readonly property string highIcon: "qrc:/desktop/images/high-volume.png"

        property var edidBox
        property var edidButton
        property var edidDialog
        property var audioBox
        property var volumeIcon
        property var slider
        property var valueText
        property var volumeTimer
        property var pipeBox

        // Every change of the volume timer's running state.
        SignalSpy {
            id: volumeTimerRunningChanges
            signalName: "runningChanged"
        }

        function initTestCase() {
            edidBox = findChild(fixture.content, "preferredEdidComboBox");
            edidButton = findChild(fixture.content, "edidFileDialogButton");
            audioBox = findChild(fixture.content, "audioInputComboBox");
            volumeIcon = findChild(fixture.content, "volumeImage");
            slider = findChild(fixture.content, "volumeSlider");
            valueText = findChild(fixture.content, "volumeValueText");
            volumeTimer = findChild(fixture.content, "setAudioVolumeTimer");
            volumeTimerRunningChanges.target = volumeTimer;
            pipeBox = findChild(fixture.content, "transferPipeComboBox");
            verify(edidBox && edidButton && audioBox && volumeIcon && slider
                   && valueText && volumeTimer && pipeBox);
        }

        function init() {
            fixture.reset([
                { hwID: "4F195300", volume: 40, preferredEdid: 3, audioInput: 1, transferPipe: 1 },
                { hwID: "4F195301", volume: 0, preferredEdid: 5, audioInput: 2, transferPipe: 0 },
                { hwID: "7E3DF57A", volume: 70, preferredEdid: 0, audioInput: 4, transferPipe: 1 }
            ], 1);
            fixture.volumeWriteTimes = [];
            compare(MainStore.selectDeviceId, 0);
        }

        function cleanup() {
            // A volume write still pending would land in the next test.
            volumeTimer.stop();
            if (edidDialog)
                edidDialog.close();
        }

        // The dialog is made the first time the folder button opens it.
        function openEdidDialog() {
            mouseClick(edidButton);
            edidDialog = findChild(fixture.content, "edidFileDialog");
            verify(edidDialog);
            tryCompare(edidDialog, "visible", true);
        }

        function clickRow(row) {
            mouseClick(fixture.deviceList(), 60, row * 24 + 12);
            compare(MainStore.selectDeviceId, row);
        }

        // Press and release on the groove where the slider's value is `value`.
        function sliderX(value) {
            const travel = slider.availableWidth - slider.handle.width;
            return slider.leftPadding + slider.handle.width / 2 + travel * value / 100;
        }

        function releaseSliderAt(value) {
            const y = slider.height / 2;
            mousePress(slider, sliderX(value), y);
            mouseRelease(slider, sliderX(value), y);
        }

        function test_perProduct_data() {
            return [
                { tag: "4F195300", row: 0, edidEnabled: true, audioNames: "HDMI", audio: "Line in" },
                { tag: "4F195301", row: 1, edidEnabled: false, audioNames: "SDI", audio: "Mic in" },
                { tag: "7E3DF57A", row: 2, edidEnabled: false, audioNames: "HDMI", audio: "HDMI + Mic in" }
            ];
        }

        function test_perProduct(data) {
            if (data.row !== 0)
                clickRow(data.row);
            compare(edidBox.enabled, data.edidEnabled);
            compare(edidButton.enabled, data.edidEnabled);
            compare(audioBox.model.get(0).name, data.audioNames);
            compare(audioBox.currentText, data.audio);
            compare(fixture.sentTypes(), []);
        }

        // The list changes with the model; the index must still be the row's.
        function test_audioInputIndexSurvivesAListChange() {
            fixture.reset([{ hwID: "4F195301", audioInput: 3 }, { hwID: "4F195300", audioInput: 3 },
                           { hwID: "4F195301", audioInput: 3 }], 1);
            compare(audioBox.currentText, "SDI + Line in");
            clickRow(1);
            compare(audioBox.currentText, "HDMI + Line in");
            clickRow(2);
            compare(audioBox.currentText, "SDI + Line in");
            compare(fixture.sentTypes(), []);
        }

        function test_fileButtonOnlyForCustomOnTheHdmiModel() {
            verify(!edidButton.visible);
            pick(edidBox, 0);
            verify(edidButton.visible);
            clickRow(2); // "Custom" read back, but not the model with a selectable EDID
            compare(edidBox.currentText, "Custom");
            verify(!edidButton.visible);
        }

        function test_withoutADeviceTheDefaultsShow() {
            fixture.reset([], 1);
            verify(!edidBox.enabled);
            compare(edidBox.currentIndex, 0);
            compare(audioBox.model.get(0).name, "HDMI");
            compare(audioBox.currentIndex, 0);
            compare(slider.value, 0);
            compare(String(volumeIcon.source), muteIcon);
            compare(pipeBox.currentIndex, 0);
        }

        function test_pickingABuiltInEdidSendsIt_data() {
            return [{ tag: "Auto", index: 1 }, { tag: "1920x1200p @60", index: 2 },
                    { tag: "1280x720p @60", index: 10 }];
        }

        function test_pickingABuiltInEdidSendsIt(data) {
            pick(edidBox, data.index);
            compare(edidBox.currentText, data.tag);
            compare(fixture.spy.ofType("setPreferredEdid"),
                    [{ "id": 0, "index": data.index, "filePath": "" }]);
        }

        function test_customThenCancelledSendsNothing() {
            pick(edidBox, 0);
            compare(fixture.sentTypes(), []);
            openEdidDialog();
            compare(edidDialog.title, "Select EDID file");
            compare(edidDialog.nameFilters, ["bin files (*.bin)"]);
            edidDialog.reject();
            tryCompare(edidDialog, "visible", false);
            compare(fixture.sentTypes(), []);
            compare(edidBox.currentText, "Custom");
            verify(edidButton.visible);

            // Another selection and back shows what was read from the device again.
            clickRow(1);
            clickRow(0);
            compare(edidBox.currentText, "1920x1080p @60");
            verify(!edidButton.visible);
            compare(fixture.sentTypes(), []);
        }

        function test_acceptedFileIsSentAsLocalPath() {
            const file = Qt.resolvedUrl("../../data/edid/EDID.TARVELL.bin");
            pick(edidBox, 0);
            openEdidDialog();
            edidDialog.clearSelection();
            verify(edidDialog.addSelection(file));
            edidDialog.accept();
            compare(fixture.spy.ofType("setPreferredEdid"), [{
                "id": 0, "index": 0,
                "filePath": decodeURIComponent(String(file).substring("file://".length))
            }]);
        }

        // A file that is no sound EDID block stays on the computer, and the line says why.
        function test_refusedEdidFileSaysWhy_data() {
            return [
                { tag: "wrong size", file: "short_edid.bin",
                  text: "EDID file not sent. It holds 100 bytes; an EDID file holds 128 or 256." },
                { tag: "bad checksum", file: "bad_checksum_edid.bin",
                  text: "EDID file not sent. The checksum of the first EDID block is wrong." }
            ];
        }

        function test_refusedEdidFileSaysWhy(data) {
            const statusLine = findChild(fixture.content, "statusLine");
            statusLine.text = "";
            pick(edidBox, 0);
            openEdidDialog();
            edidDialog.clearSelection();
            verify(edidDialog.addSelection(Qt.resolvedUrl("data/" + data.file)));
            edidDialog.accept();
            compare(fixture.spy.ofType("setPreferredEdid"), []);
            compare(statusLine.text, data.text);
            tryCompare(statusLine, "opacity", 1);
            verify(!statusLine.truncated, "the whole reason is shown");
        }

        // A file that is sent says so only when a device with it would receive no sound.
        function test_sentEdidFileWarnsOfNoSound_data() {
            return [
                { tag: "audio and HDMI", file: "../../data/edid/EDID.TARVELL.bin", text: "" },
                { tag: "a monitor's 128 bytes, extended when written", file: "data/monitor_edid.bin",
                  text: "" },
                { tag: "neither", file: "data/silent_edid.bin",
                  text: "EDID file sent. No audio declared, no HDMI declared: a capture device "
                        + "with this EDID receives no sound." }
            ];
        }

        function test_sentEdidFileWarnsOfNoSound(data) {
            const statusLine = findChild(fixture.content, "statusLine");
            statusLine.text = "";
            const file = Qt.resolvedUrl(data.file);
            pick(edidBox, 0);
            openEdidDialog();
            edidDialog.clearSelection();
            verify(edidDialog.addSelection(file));
            edidDialog.accept();
            compare(fixture.spy.ofType("setPreferredEdid"), [{
                "id": 0, "index": 0,
                "filePath": decodeURIComponent(String(file).substring("file://".length))
            }]);
            compare(statusLine.text, data.text);
        }

        function test_edidFileChecks_data() {
            const noSound = "No audio declared, no HDMI declared: a capture device with this EDID "
                          + "receives no sound.";
            return [
                { tag: "sound", file: "../../data/edid/EDID.TARVELL.bin", problem: "", warning: "" },
                { tag: "too long", file: "data/long_edid.bin", warning: "",
                  problem: "It holds more than 256 bytes; an EDID file holds 128 or 256." },
                // Valid, and extended with audio and HDMI when it is written.
                { tag: "a monitor's 128 bytes", file: "data/monitor_edid.bin", problem: "",
                  warning: "" },
                { tag: "no audio, no HDMI", file: "data/silent_edid.bin", problem: "",
                  warning: noSound },
                { tag: "a folder", file: "data", problem: "It is not a regular file.", warning: "" },
                { tag: "missing", file: "data/none.bin", problem: "The file cannot be read.",
                  warning: "" }
            ];
        }

        function test_edidFileChecks(data) {
            const path = decodeURIComponent(String(Qt.resolvedUrl(data.file)).substring("file://".length));
            const check = DeviceRules.checkEdidFile(path);
            compare(check.problem, data.problem);
            compare(check.warning, data.warning);
        }

        function test_selectingAnotherDeviceSendsNothing() {
            clickRow(1);
            compare(edidBox.currentIndex, 5);
            compare(audioBox.currentIndex, 2);
            compare(slider.value, 0);
            compare(pipeBox.currentIndex, 0);
            clickRow(2);
            compare(edidBox.currentIndex, 0);
            compare(audioBox.currentIndex, 4);
            compare(slider.value, 70);
            compare(pipeBox.currentIndex, 1);
            compare(fixture.sentTypes(), []);
            verify(!volumeTimer.running);
        }

        function test_volumeIcon_data() {
            return [
                { tag: "0", volume: 0, icon: muteIcon }, { tag: "1", volume: 1, icon: lowIcon },
                { tag: "49", volume: 49, icon: lowIcon }, { tag: "50", volume: 50, icon: highIcon },
                { tag: "100", volume: 100, icon: highIcon }
            ];
        }

        function test_volumeIcon(data) {
            AppActions.deviceAudioVolume(0, data.volume);
            compare(slider.value, data.volume);
            compare(String(volumeIcon.source), data.icon);
            compare(valueText.text, String(data.volume));
        }

        function test_releasesWithinASecondWriteOnceWithTheLatestValue() {
            volumeTimerRunningChanges.clear();
            releaseSliderAt(30);
            const firstRelease = Date.now();
            verify(volumeTimer.running);
            // A second release while the timer runs must leave it alone: a restart
            // would stop and start it again, and the write would move a second on.
            releaseSliderAt(70);
            compare(volumeTimerRunningChanges.count, 1);
            compare(fixture.spy.ofType("volumeSliderPressedChanged"), [{ "volume": 30 }, { "volume": 70 }]);
            compare(fixture.volumeWriteTimes, []);

            tryVerify(() => fixture.volumeWriteTimes.length === 1, 3000);
            tryVerify(() => !volumeTimer.running); // so no second write can follow
            compare(volumeTimerRunningChanges.count, 2); // its one start and its one expiry
            compare(fixture.spy.ofType("setDeviceAudioVolume"), [{ "id": 0, "volume": 70 }]);
            // A second after the first release, allowing a timer's usual 5 % slack.
            const written = fixture.volumeWriteTimes[0] - firstRelease;
            verify(written >= 950, "written " + written + " ms after the first release");
        }

        // The write belongs to the device whose slider was released, not to the one
        // selected when the second is up.
        function test_aSwitchWithinTheSecondKeepsTheWriteWithItsDevice() {
            releaseSliderAt(20);
            clickRow(1);
            compare(slider.value, 0);
            tryVerify(() => fixture.volumeWriteTimes.length === 1, 3000);
            tryVerify(() => !volumeTimer.running);
            compare(fixture.spy.ofType("setDeviceAudioVolume"), [{ "id": 0, "volume": 20 }]);
        }

        function test_aReleaseOnAnotherDeviceSendsTheWaitingWriteFirst() {
            releaseSliderAt(20);
            clickRow(1);
            releaseSliderAt(60);
            compare(fixture.spy.ofType("setDeviceAudioVolume"), [{ "id": 0, "volume": 20 }]);
            verify(volumeTimer.running);
            tryVerify(() => fixture.volumeWriteTimes.length === 2, 3000);
            compare(fixture.spy.ofType("setDeviceAudioVolume"),
                    [{ "id": 0, "volume": 20 }, { "id": 1, "volume": 60 }]);
        }

        // The page restyles the slider; the volume set must still stand out from the
        // rest of the groove.
        function test_volumeStandsOutFromTheGroove() {
            verify(slider.value > 0);
            const filledPart = findChild(slider.background, "filledPart");
            verify(filledPart.width > 0);
            verify(String(filledPart.color) !== String(slider.background.color));
        }

        function test_dragMovesTheValueAndReleaseSendsIt() {
            const y = slider.height / 2;
            mousePress(slider, sliderX(20), y);
            mouseMove(slider, sliderX(55.5), y, -1, Qt.LeftButton);
            verify(Math.abs(slider.value - 55.5) <= 1, "value " + slider.value);
            compare(valueText.text, String(slider.value));
            compare(String(volumeIcon.source), highIcon);
            compare(fixture.sentTypes(), []);
            mouseRelease(slider, sliderX(55.5), y);
            const sent = fixture.spy.ofType("volumeSliderPressedChanged");
            compare(sent.length, 1);
            compare(sent[0].volume, slider.value);
            compare(sent[0].volume, Math.round(sent[0].volume));
            // The row takes the released level, so the icon mutes what is shown.
            compare(MainStore.selectedDevice.volume, sent[0].volume);
            verify(volumeTimer.running);
        }

        function test_iconClickMutesThenRestores() {
            mouseClick(volumeIcon);
            compare(fixture.sentTypes(), ["volumeSliderReleased"]);
            compare(slider.value, 0);
            compare(String(volumeIcon.source), muteIcon);
            tryVerify(() => fixture.volumeWriteTimes.length === 1, 3000);
            compare(fixture.spy.ofType("setDeviceAudioVolume"), [{ "id": 0, "volume": 0 }]);

            mouseClick(volumeIcon);
            compare(slider.value, 40);
            tryVerify(() => fixture.volumeWriteTimes.length === 2, 3000);
            compare(fixture.spy.ofType("setDeviceAudioVolume"),
                    [{ "id": 0, "volume": 0 }, { "id": 0, "volume": 40 }]);
        }

        // A level dragged on one device must not be what another device's icon
        // writes: each device mutes to 0 and restores its own level.
        function test_iconClickWritesOnlyTheSelectedDevicesOwnLevel() {
            releaseSliderAt(22);
            tryVerify(() => fixture.volumeWriteTimes.length === 1, 3000);
            clickRow(2);
            compare(slider.value, 70);
            mouseClick(volumeIcon);
            compare(slider.value, 0);
            tryVerify(() => fixture.volumeWriteTimes.length === 2, 3000);
            mouseClick(volumeIcon);
            compare(slider.value, 70);
            tryVerify(() => fixture.volumeWriteTimes.length === 3, 3000);
            clickRow(0);
            compare(slider.value, 22);
            compare(fixture.spy.ofType("setDeviceAudioVolume"),
                    [{ "id": 0, "volume": 22 }, { "id": 2, "volume": 0 }, { "id": 2, "volume": 70 }]);
        }

        function test_pickingAnAudioInputSendsItThenTheVolume_data() {
            return [
                { tag: "HDMI model", row: 0, index: 3, volume: 40 },
                { tag: "SDI model", row: 1, index: 0, volume: 0 }
            ];
        }

        function test_pickingAnAudioInputSendsItThenTheVolume(data) {
            if (data.row !== 0)
                clickRow(data.row);
            pick(audioBox, data.index);
            compare(fixture.sentTypes(), ["setDeviceAudioInput", "setDeviceAudioVolume"]);
            compare(fixture.spy.ofType("setDeviceAudioInput"), [{ "id": data.row, "index": data.index }]);
            compare(fixture.spy.ofType("setDeviceAudioVolume"), [{ "id": data.row, "volume": data.volume }]);
            verify(!volumeTimer.running);
        }

        function test_pickingATransferPipeSendsIt_data() {
            return [{ tag: "Isochronous", index: 0 }, { tag: "Bulk", index: 1 }];
        }

        function test_pickingATransferPipeSendsIt(data) {
            pick(pipeBox, data.index);
            compare(pipeBox.currentText, data.tag);
            compare(fixture.sentTypes(), ["setTransferPipe"]);
            compare(fixture.spy.ofType("setTransferPipe"), [{ "id": 0, "index": data.index }]);
        }
    }
}
