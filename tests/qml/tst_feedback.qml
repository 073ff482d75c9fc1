import QtQuick 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

PagesFixture {
    id: fixture

    PageTestCase {
        name: "Feedback"

        property var statusLine
        property var noDevice

        function initTestCase() {
            statusLine = fixture.findIn(fixture.content, "statusLine");
            noDevice = fixture.findIn(fixture.content, "noDeviceText");
            verify(statusLine && noDevice);
        }

        function init() {
            fixture.reset([{ hwID: "4F195300" }, { hwID: "4F195301", name: "Vexon SDI+" }], 1);
            statusLine.opacity = 0;
            statusLine.text = "";
            statusLine.refusal = false;
        }

        // Written, then read back: the line names the device and what it now reports.
        function test_aWriteReadBackIsReported_data() {
            return [
                { tag: "volume", write: () => AppActions.setDeviceAudioVolume(0, 70),
                  readBack: () => AppActions.deviceAudioVolume(0, 70),
                  text: "Volume of Vexon HD+ [SN0] is now 70." },
                { tag: "audio input on the SDI model", write: () => AppActions.setDeviceAudioInput(1, 3),
                  readBack: () => AppActions.deviceAudioInput(1, 3),
                  text: "Audio input of Vexon SDI+ [SN1] is now SDI + Line in." },
                { tag: "transfer pipe", write: () => AppActions.setTransferPipe(0, 1),
                  readBack: () => AppActions.deviceTransferPipe(0, 1),
                  text: "Transfer pipe of Vexon HD+ [SN0] is now Bulk." },
                { tag: "preferred EDID", write: () => AppActions.setPreferredEdid(0, 3, ""),
                  readBack: () => AppActions.preferredEdid(0, 3),
                  text: "Preferred EDID of Vexon HD+ [SN0] is now 1920x1080p @60." },
                { tag: "fixed output", write: () => AppActions.setFixedSingleCustomizedResolution(0, true, 1280, 720, 50),
                  readBack: () => AppActions.fixedSingleCustomizedResolution(0, 1, 1280, 720, 50),
                  text: "Fixed output of Vexon HD+ [SN0] is now 1280x720@50." },
                { tag: "fixed output off", write: () => AppActions.setFixedSingleCustomizedResolution(1, false, 1920, 1080, 60),
                  readBack: () => AppActions.fixedSingleCustomizedResolution(1, 0, 1920, 1080, 60),
                  text: "Fixed output of Vexon SDI+ [SN1] is now off." }
            ];
        }

        function test_aWriteReadBackIsReported(data) {
            data.write();
            compare(statusLine.text, "");
            data.readBack();
            compare(statusLine.text, data.text);
            tryVerify(() => statusLine.opacity === 1);
            compare(statusLine.Accessible.role, Accessible.AlertMessage);
            tryVerify(() => !statusLine.visible, 6000);
        }

        // Values read when a device opens, or for another device, were not asked for.
        function test_unaskedReadBacksSayNothing() {
            AppActions.deviceAudioVolume(0, 30);
            AppActions.setDeviceAudioVolume(0, 70);
            AppActions.deviceAudioVolume(1, 70);
            AppActions.deviceTransferPipe(0, 1);
            compare(statusLine.text, "");
        }

        // A refusal names the device as the list shows it and the setting, in full.
        function test_aRefusedWriteIsTold_data() {
            return [
                { tag: "volume", setting: "volume",
                  text: "Vexon HD+ [SN0] did not take the new volume." },
                { tag: "audio input", setting: "audio-input",
                  text: "Vexon HD+ [SN0] did not take the new audio input." },
                { tag: "transfer pipe", setting: "transfer-pipe",
                  text: "Vexon HD+ [SN0] did not take the new transfer pipe." },
                { tag: "preferred EDID", setting: "edid",
                  text: "Vexon HD+ [SN0] did not take the new preferred EDID." },
                { tag: "fixed output", setting: "output",
                  text: "Vexon HD+ [SN0] did not take the new fixed output." },
                { tag: "name", setting: "name",
                  text: "Vexon HD+ [SN0] did not take the new name." },
                { tag: "the longest device name", setting: "edid", devName: "Capture Video 2 of studio four",
                  text: "Capture Video 2 of studio four [SN0] did not take the new preferred EDID." }
            ];
        }

        function test_aRefusedWriteIsTold(data) {
            if (data.devName)
                fixture.reset([{ hwID: "4F195300", name: data.devName }], 1);
            AppActions.deviceSignalStatus(0, "1920x1080p @60.00");
            AppActions.deviceWriteFailed(0, data.setting);
            compare(statusLine.text, data.text);
            tryVerify(() => statusLine.opacity === 1);
            // Every word fits beside the signal text, inside the signal line.
            verify(!statusLine.truncated);
            const signalText = fixture.findIn(fixture.content, "inputSignalText");
            const place = statusLine.mapToItem(fixture.content, 0, 0);
            verify(place.x >= signalText.contentWidth);
            verify(place.y >= signalText.y && place.y + statusLine.height <= fixture.content.height);
            verify(statusLine.contentHeight <= statusLine.height);
            tryVerify(() => !statusLine.visible, 6000);
        }

        // The audio input is refused, the volume sent with it is read back: the
        // refusal stays on the line.
        function test_aReadBackDoesNotHideARefusal() {
            AppActions.setDeviceAudioInput(0, 2);
            AppActions.setDeviceAudioVolume(0, 50);
            AppActions.deviceWriteFailed(0, "audio-input");
            AppActions.deviceAudioVolume(0, 50);
            compare(statusLine.text, "Vexon HD+ [SN0] did not take the new audio input.");
            tryVerify(() => statusLine.opacity === 1);
            tryVerify(() => !statusLine.visible, 6000);
            AppActions.setDeviceAudioVolume(0, 60);
            AppActions.deviceAudioVolume(0, 60);
            compare(statusLine.text, "Volume of Vexon HD+ [SN0] is now 60.");
        }

        function test_anEmptySearchSaysSo() {
            verify(!noDevice.visible);
            fixture.reset([], 1);
            const indicator = fixture.findIn(fixture.content, "busyIndicator");
            indicator.running = true;
            verify(!noDevice.visible);
            indicator.running = false;
            verify(noDevice.visible);
            compare(noDevice.text, "No device found. Check the USB cable and search again.");
        }

        function unopenedTexts() {
            const list = fixture.deviceList();
            const texts = [];
            const walk = item => {
                if (item.objectName === "unopenedDeviceText" && item.visible)
                    texts.push(item.text);
                for (let index = 0; index < item.children.length; ++index)
                    walk(item.children[index]);
            };
            walk(list.footerItem);
            return texts;
        }

        // A device the search found but could not open is named where the rows are.
        function test_aDeviceThatDidNotOpenIsNamed_data() {
            return [
                { tag: "beside an opened one", opened: true, name: "Vexon SDI+",
                  texts: ["Vexon SDI+ did not open."] },
                { tag: "alone", opened: false, name: "Vexon SDI+", texts: ["Vexon SDI+ did not open."] },
                { tag: "without a camera name", opened: true, name: "",
                  texts: ["The device 4F195301 did not open."] }
            ];
        }

        function test_aDeviceThatDidNotOpenIsNamed(data) {
            AppActions.enumUsbDevicesQuery();
            AppActions.enumUsbDevicesReply("4F195300", 0);
            AppActions.enumUsbDevicesReply("4F195301", 0);
            if (data.opened)
                AppActions.createDeviceResult(0, "4F195300", "Vexon HD+", "22.07.12", "SN0");
            AppActions.createDeviceFailed(1, "4F195301", data.name);
            // A failure from an earlier search names nothing.
            AppActions.createDeviceFailed(2, "4F195301", "Vexon SDI+");
            fixture.findIn(fixture.content, "busyIndicator").running = false;
            compare(unopenedTexts(), data.texts);
            verify(!noDevice.visible, "a device was found");

            AppActions.enumUsbDevicesQuery();
            compare(unopenedTexts(), []);
        }
    }
}
