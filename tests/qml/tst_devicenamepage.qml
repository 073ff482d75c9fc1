import QtQuick 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

PagesFixture {
    id: fixture

    PageTestCase {
        name: "DeviceNamePage"

        property var nameField
        property var nameApply
        property var uvcApply
        property var tip

        function initTestCase() {
            nameField = findChild(fixture.content, "deviceNameTextField");
            nameApply = findChild(fixture.content, "deviceNameApplyButton");
            uvcApply = findChild(fixture.content, "uvcModesApplyButton");
            tip = findChild(fixture.content, "deviceNameTipRect");
            verify(nameField && nameApply && uvcApply && tip);
        }

        function init() {
            fixture.reset([{ hwID: "4F195300", name: "Vexon HD+" },
                           { hwID: "4F195301", name: "Vexon SDI+" }], 2);
            compare(MainStore.selectDeviceId, 0);
        }

        function cleanup() {
            // Leaves no Ctrl held over for the next test.
            nameField.isCommandKeyPressed = false;
        }

        function clearField() {
            enter(nameField, "");
        }

        function type(text) {
            for (const character of text)
                keyClick(character);
        }

        function ctrlR() {
            keyPress(Qt.Key_Control);
            keyClick(Qt.Key_R, Qt.ControlModifier);
            keyRelease(Qt.Key_Control);
        }

        function clickRow(row) {
            mouseClick(fixture.deviceList(), 60, row * 24 + 12);
        }

        function test_fieldShowsTheSelectedDevicesName() {
            compare(nameField.text, "Vexon HD+");
            clickRow(1);
            compare(nameField.text, "Vexon SDI+");
            fixture.reset([], 2);
            compare(nameField.text, "");
        }

        function test_applySendsTheTypedName() {
            clearField();
            type("Studio cam_2");
            mouseClick(nameApply);
            compare(fixture.spy.ofType("setDeviceName"), [{ "id": 0, "name": "Studio cam_2" }]);
        }

        function test_applyWithEmptyFieldSendsNothing() {
            clearField();
            mouseClick(nameApply);
            compare(fixture.sentTypes(), []);
            verify(!tip.visible);
        }

        function test_ctrlRSendsEvenAnEmptyName() {
            clearField();
            ctrlR();
            compare(fixture.spy.ofType("setDeviceName"), [{ "id": 0, "name": "" }]);
            verify(tip.visible);
            verify(!nameApply.enabled);
        }

        function test_ctrlRSendsWhileApplyIsDisabled() {
            mouseClick(nameApply);
            verify(!nameApply.enabled);
            nameField.forceActiveFocus();
            ctrlR();
            compare(fixture.spy.ofType("setDeviceName"),
                    [{ "id": 0, "name": "Vexon HD+" }, { "id": 0, "name": "Vexon HD+" }]);
        }

        function test_rWithoutCtrlTypesOnly() {
            clearField();
            keyPress(Qt.Key_Control);
            keyRelease(Qt.Key_Control);
            keyClick(Qt.Key_R);
            compare(nameField.text, "r");
            compare(fixture.sentTypes(), []);
        }

        function test_ctrlReleasedElsewhereStaysHeld() {
            clearField();
            keyPress(Qt.Key_Control);
            findChild(fixture.content, "deviceListView").forceActiveFocus();
            keyRelease(Qt.Key_Control);
            verify(nameField.isCommandKeyPressed);
            nameField.forceActiveFocus();
            type("ab");
            keyClick(Qt.Key_R);
            compare(fixture.spy.ofType("setDeviceName"), [{ "id": 0, "name": "ab" }]);
        }

        function test_f5StartsADeviceSearch() {
            nameField.forceActiveFocus();
            keyClick(Qt.Key_F5);
            compare(fixture.sentTypes(), ["enumUsbDevicesQuery"]);
        }

        // A search during a firmware update would close the device being written.
        function test_f5DroppedWhileFirmwareUpdates() {
            AppActions.updateFirmware(0, "/fw_Tarvell_.img");
            fixture.spy.clear();
            nameField.forceActiveFocus();
            keyClick(Qt.Key_F5);
            compare(fixture.sentTypes(), []);
            compare(MainStore.deviceNameModel.count, 2);
            AppActions.updateProgress(0, 100);
            fixture.spy.clear();
            keyClick(Qt.Key_F5);
            compare(fixture.sentTypes(), ["enumUsbDevicesQuery"]);
        }

        function test_refusedInput_data() {
            return [
                { tag: "hash", text: "ab", extra: "#" },
                { tag: "slash", text: "ab", extra: "/" },
                { tag: "parenthesis", text: "ab", extra: "(" },
                { tag: "comma", text: "ab", extra: "," },
                { tag: "at sign", text: "ab", extra: "@" },
                { tag: "31st character", text: "abcdefghijklmnopqrstuvwxyz.+-_", extra: "z" }
            ];
        }

        function test_refusedInput(data) {
            clearField();
            type(data.text);
            compare(nameField.text, data.text);
            keyClick(data.extra);
            compare(nameField.text, data.text);
        }

        function test_allowedCharacters() {
            clearField();
            type("aZ09.+-_* ");
            compare(nameField.text, "aZ09.+-_* ");
        }

        function test_appliedNameShowsTipAndDisablesBothApplyButtons() {
            verify(!tip.visible);
            verify(nameApply.enabled && uvcApply.enabled);
            compare(nameApply.colorText, "#000000");
            mouseClick(nameApply);
            verify(tip.visible);
            verify(!nameApply.enabled && !uvcApply.enabled);
            compare(nameApply.colorText, "#808080");
            compare(uvcApply.colorText, "#808080");
        }

        // The field drops other characters silently, so the rule is shown beside it.
        function test_nameRuleIsShownBesideTheField() {
            const rule = fixture.findIn(fixture.content, "deviceNameRuleText");
            verify(rule.visible);
            verify(rule.text.indexOf("30 characters") !== -1);
            compare(rule.x, nameField.x);
            verify(rule.y >= nameField.y + nameField.height && rule.y + rule.height <= tip.y);
            compare(nameField.Accessible.description, rule.text);
        }

        function test_tipText() {
            const text = tip.children[0];
            // The device manager is a Windows tool; elsewhere the device is re-plugged.
            const onWindows = Qt.platform.os === "windows" || Qt.platform.os === "winrt";
            compare(text.text, onWindows ? "Done. Uninstall device from device manager for device changes."
                                         : "Done. Unplug the device and plug it in again for device changes.");
            compare(tip.Accessible.role, Accessible.AlertMessage);
            compare(tip.Accessible.name, text.text);
            compare(String(text.color), "#ffffff");
            compare(text.font.pixelSize, 14);
            verify(text.font.bold);
            compare(String(tip.color), "#2d6d9f");
            // Centred on the tip.
            fuzzyCompare(text.x + text.width / 2, tip.width / 2, 0.5);
            fuzzyCompare(text.y + text.height / 2, tip.height / 2, 0.5);
        }

        function test_clickingTheCurrentRowKeepsTheTip() {
            mouseClick(nameApply);
            clickRow(0);
            verify(tip.visible);
            verify(!nameApply.enabled);
            compare(fixture.sentTypes(), ["setDeviceName"]);
        }

        function test_selectingAnotherDeviceHidesTheTip() {
            mouseClick(nameApply);
            clickRow(1);
            compare(MainStore.selectDeviceId, 1);
            verify(!tip.visible);
            verify(nameApply.enabled && uvcApply.enabled);
            compare(nameApply.colorText, "#000000");
        }

        function test_pressedLookLastsUntilAReleaseOnTheButton() {
            clearField(); // so that clicks send nothing and Apply stays enabled
            mousePress(nameApply);
            verify(nameApply.isClicked);
            mouseRelease(nameApply);
            verify(!nameApply.isClicked);

            // Pressed away from the first press, so it is not taken for a double click.
            mousePress(nameApply, 8, 8);
            mouseMove(nameApply, -40, -40, -1, Qt.LeftButton);
            verify(!nameApply.pressed);
            mouseRelease(nameApply, -40, -40);
            verify(nameApply.isClicked);
            compare(fixture.sentTypes(), []);

            mouseClick(nameApply);
            verify(!nameApply.isClicked);
        }
    }
}
