import QtQuick 2.15
import QtTest 1.15
import "../../qml/stores"

PagesFixture {
    id: fixture

    PageTestCase {
        name: "UvcModesPage"

        property var checkBox
        property var widthField
        property var heightField
        property var frameRateBox
        property var applyButton
        property var popup

        function initTestCase() {
            checkBox = findChild(fixture.content, "uvcModesEnableCheckBox");
            widthField = findChild(fixture.content, "uvcModesWidthTextField");
            heightField = findChild(fixture.content, "uvcModesHeightTextField");
            frameRateBox = findChild(fixture.content, "uvcModesFrameRateComboBox");
            applyButton = findChild(fixture.content, "uvcModesApplyButton");
            popup = findChild(fixture.content, "popupMsg");
            verify(checkBox && widthField && heightField && frameRateBox && applyButton && popup);
        }

        function showDevice(fwVer, resolution) {
            fixture.reset([{ hwID: "4F195300", fwVer: fwVer, resolution: resolution }], 3);
        }

        function init() {
            showDevice("22.07.12", [true, 1280, 720, 30]);
        }

        function cleanup() {
            popup.close();
            tryCompare(popup, "visible", false);
        }

        function sentResolutions() {
            return fixture.spy.ofType("setFixedSingleCustomizedResolution");
        }

        function popupTexts() {
            const texts = [];
            for (let index = 0; index < 3; ++index) {
                const text = findChild(popup.contentItem, index === 0 ? "popupMsgTitle"
                                                                      : "popupMsgRange" + (index - 1));
                if (text)
                    texts.push(text.text);
            }
            return texts;
        }

        function test_showsTheValuesReadFromTheDevice() {
            verify(checkBox.checked);
            compare(widthField.text, "1280");
            compare(heightField.text, "720");
            compare(frameRateBox.currentText, "30");
            fixture.reset([], 3);
            verify(!checkBox.checked);
            compare(widthField.text, "0");
            compare(heightField.text, "0");
            compare(frameRateBox.currentIndex, 0);
        }

        function test_applySendsTheShownSetting() {
            mouseClick(applyButton);
            compare(sentResolutions(),
                    [{ "id": 0, "enable": true, "width": 1280, "height": 720, "framerate": 30 }]);
            verify(!popup.visible);
        }

        function test_firmwareDate_data() {
            return [
                { tag: "22.07.11", fwVer: "22.07.11", accepted: false },
                { tag: "22.07.12", fwVer: "22.07.12", accepted: true },
                { tag: "22.08.01", fwVer: "22.08.01", accepted: true },
                { tag: "21.12.31", fwVer: "21.12.31", accepted: false },
                { tag: "23.01.01", fwVer: "23.01.01", accepted: true },
                // Months count from 0 and overflow carries, as calendar arithmetic does:
                // 22.06.43 is the 43rd of July, that is the reference 12th of August.
                { tag: "day carries to reference", fwVer: "22.06.43", accepted: true },
                { tag: "day carries short of it", fwVer: "22.06.42", accepted: false },
                { tag: "month 12 is next January", fwVer: "21.12.01", accepted: false },
                { tag: "month 19 is the next August", fwVer: "21.19.12", accepted: true }
            ];
        }

        function test_firmwareDate(data) {
            showDevice(data.fwVer, [true, 1280, 720, 30]);
            fixture.content.enableVersionMsg = false;
            mouseClick(applyButton);
            compare(sentResolutions().length, data.accepted ? 1 : 0);
            compare(popup.visible, !data.accepted);
            if (!data.accepted) {
                verify(fixture.content.enableVersionMsg);
                compare(popupTexts(), ["Please update firmware to\n22.07.12 higher version."]);
            }
        }

        function test_rangeCheckWhenEnabled_data() {
            return [
                { tag: "1921x1080", width: "1921", height: "1080", accepted: false, fields: "Output width" },
                { tag: "1280x255", width: "1280", height: "255", accepted: false, fields: "Output height" },
                { tag: "1279x720", width: "1279", height: "720", accepted: false, fields: "Output width" },
                { tag: "254x720", width: "254", height: "720", accepted: false, fields: "Output width" },
                { tag: "1920x1202", width: "1920", height: "1202", accepted: false, fields: "Output height" },
                { tag: "1280x721", width: "1280", height: "721", accepted: false, fields: "Output height" },
                { tag: "width without a number", width: "wide", height: "720", accepted: false,
                  fields: "Output width" },
                { tag: "empty height", width: "1280", height: "", accepted: false, fields: "Output height" },
                { tag: "both", width: "100", height: "2000", accepted: false,
                  fields: "Output width and Output height" },
                { tag: "256x256", width: "256", height: "256", accepted: true },
                { tag: "1920x1200", width: "1920", height: "1200", accepted: true },
                { tag: "leading spaces and text", width: " 640px", height: "480 lines", accepted: true,
                  sentWidth: 640, sentHeight: 480 },
                { tag: "hexadecimal", width: "0x400", height: "0x300", accepted: true,
                  sentWidth: 1024, sentHeight: 768 }
            ];
        }

        function test_rangeCheckWhenEnabled(data) {
            enter(widthField, data.width);
            enter(heightField, data.height);
            mouseClick(applyButton);
            compare(popup.visible, !data.accepted);
            if (data.accepted) {
                compare(sentResolutions(), [{
                    "id": 0, "enable": true, "framerate": 30,
                    "width": data.sentWidth !== undefined ? data.sentWidth : Number(data.width),
                    "height": data.sentHeight !== undefined ? data.sentHeight : Number(data.height)
                }]);
                return;
            }
            compare(sentResolutions(), []);
            verify(!fixture.content.enableVersionMsg);
            compare(popupTexts(), ["Out of Range: " + data.fields,
                                   "Width range : 256 ~ 1920 pixels ( requirement of even numbers )",
                                   "Height range : 256 ~ 1200 pixels ( requirement of even numbers )"]);
        }

        function test_disabledSendsTheParsedNumbersUnchecked_data() {
            return [
                { tag: "trailing text", width: " 12abc", height: "0x10", sentWidth: 12, sentHeight: 16 },
                { tag: "signs and fractions", width: "-3", height: "+7.9", sentWidth: -3, sentHeight: 7 },
                { tag: "odd and too large", width: "4097", height: "1", sentWidth: 4097, sentHeight: 1 }
            ];
        }

        function test_disabledSendsTheParsedNumbersUnchecked(data) {
            enter(widthField, data.width);
            enter(heightField, data.height);
            mouseClick(checkBox);
            verify(!checkBox.checked);
            mouseClick(applyButton);
            verify(!popup.visible);
            compare(sentResolutions(), [{ "id": 0, "enable": false, "width": data.sentWidth,
                                          "height": data.sentHeight, "framerate": 30 }]);
        }

        function test_disabledWithoutANumberSendsNaN() {
            enter(widthField, "none");
            mouseClick(checkBox);
            mouseClick(applyButton);
            const sent = sentResolutions();
            compare(sent.length, 1);
            verify(isNaN(sent[0].width));
            compare(sent[0].height, 720);
        }

        function test_disabledStillNeedsTheFirmware() {
            showDevice("22.07.11", [false, 1280, 720, 30]);
            mouseClick(applyButton);
            verify(popup.visible);
            compare(sentResolutions(), []);
        }

        function test_frameRateOfThePickedEntry_data() {
            return [
                { tag: "60", index: 0, framerate: 60 }, { tag: "50", index: 1, framerate: 50 },
                { tag: "24", index: 3, framerate: 24 }, { tag: "20", index: 4, framerate: 20 }
            ];
        }

        function test_frameRateOfThePickedEntry(data) {
            pick(frameRateBox, data.index);
            compare(frameRateBox.currentText, data.tag);
            mouseClick(applyButton);
            compare(sentResolutions().map(sent => sent.framerate), [data.framerate]);
        }

        function test_checkBoxLook() {
            compare(checkBox.text, "");
            compare(String(checkBox.indicator.border.color), "#242426");
            compare(String(findChild(checkBox.indicator, "checkMark").color), "#242426");
            compare(String(checkBox.indicator.color), "#ffffff");
        }

        function test_checkBoxGreysTheSettings() {
            const labels = ["outputWidthLabel", "outputHeightLabel", "outputFrameRateLabel"]
                .map(name => findChild(fixture.content, name));
            labels.forEach(label => compare(label.color, "#000000"));
            verify(widthField.enabled && heightField.enabled && frameRateBox.enabled);
            mouseClick(checkBox);
            labels.forEach(label => compare(label.color, "#808080"));
            verify(!widthField.enabled && !heightField.enabled && !frameRateBox.enabled);
            compare(findChild(fixture.content, "customResolutionLabel").color, "#000000");
        }

        function test_popupCloses_data() {
            return [{ tag: "OK" }, { tag: "Escape" }, { tag: "press outside" }];
        }

        function test_popupCloses(data) {
            enter(widthField, "1");
            mouseClick(applyButton);
            tryCompare(popup, "opened", true);
            if (data.tag === "OK")
                mouseClick(findChild(popup.contentItem, "popupMsgOkButton"));
            else if (data.tag === "Escape")
                keyClick(Qt.Key_Escape);
            else
                mouseClick(fixture, 2, 2);
            tryCompare(popup, "visible", false);
            compare(sentResolutions(), []);
        }

        function test_popupOkHasNoPressedLook() {
            enter(widthField, "1");
            mouseClick(applyButton);
            tryCompare(popup, "opened", true);
            const ok = findChild(popup.contentItem, "popupMsgOkButton");
            mousePress(ok);
            verify(ok.pressed);
            verify(!ok.isClicked);
            mouseRelease(ok);
            tryCompare(popup, "visible", false);
        }

        function test_popupIsCentredOnThePage() {
            enter(widthField, "1");
            mouseClick(applyButton);
            tryCompare(popup, "opened", true);
            const page = applyButton.parent;
            const topLeft = popup.contentItem.mapToItem(page, 0, 0);
            compare(Qt.point(topLeft.x, topLeft.y), Qt.point(35, 7));
            compare(popup.width, 460);
            compare(popup.height, 140);
            verify(popup.modal);
        }
    
        // Old firmware is named when the page shows the device, before any Apply.
        function test_oldFirmwareIsSaidAtOnce_data() {
            return [
                { tag: "22.07.11", devices: [{ hwID: "4F195300", fwVer: "22.07.11" }], said: true },
                { tag: "22.07.12", devices: [{ hwID: "4F195300", fwVer: "22.07.12" }], said: false },
                { tag: "no device", devices: [], said: false }
            ];
        }

        function test_oldFirmwareIsSaidAtOnce(data) {
            fixture.reset(data.devices, 3);
            const notice = findChild(fixture.content, "firmwareTooOldText");
            compare(notice.visible, data.said);
            compare(notice.text, "Please update firmware to\n22.07.12 higher version.");
            compare(notice.Accessible.role, Accessible.AlertMessage);
            compare(fixture.sentTypes(), []);
        }

        function test_eachSizeFieldShowsItsRange_data() {
            return [
                { tag: "width", field: "uvcModesWidthTextField", range: "outputWidthRange", text: "256 ~ 1920, even" },
                { tag: "height", field: "uvcModesHeightTextField", range: "outputHeightRange", text: "256 ~ 1200, even" }
            ];
        }

        function test_eachSizeFieldShowsItsRange(data) {
            const field = findChild(fixture.content, data.field);
            const range = findChild(fixture.content, data.range);
            compare([range.visible, range.text, field.Accessible.description], [true, data.text, data.text]);
            // Beside its field, inside the page and clear of the Apply button.
            const box = range.mapToItem(applyButton.parent, 0, 0, range.width, range.height);
            const fieldBox = field.mapToItem(applyButton.parent, 0, 0, field.width, field.height);
            verify(box.x >= fieldBox.x + fieldBox.width && box.x + box.width <= 530, JSON.stringify(box));
            verify(box.y + box.height <= applyButton.y || box.x + box.width <= applyButton.x, JSON.stringify(box));
        }
    }
}
