import QtQuick 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import QtTest 1.15
import Vexon.Testing 1.0
import "../../qml/actions"
import "../../qml/stores"
import "../../qml/views"
import "../../qml/views/FileUrl.js" as FileUrl

Item {
    id: root
    width: 600
    height: 400

    ActionSpy {
        id: spy
    }

    SceneHelper {
        id: scene
    }

    AccessibilityAudit {
        id: audit
    }

    Component {
        id: pageComponent
        FirmwarePage {}
    }

    TestCase {
        name: "FirmwarePage"
        when: windowShown

        property var page: null
        // Images on disk: UPDATE checks the file before anything is sent.
        readonly property string vendorImage: fixture("update_Tarvell_22.08.01.img")

        function fixture(name) {
            return FileUrl.localPathFromUrl(Qt.resolvedUrl("data/" + name))
        }

        function item(name) {
            var found = scene.find(page, name)
            verify(found, "no object named " + name)
            return found
        }

        function init() {
            scene.resetStore()
            page = createTemporaryObject(pageComponent, root)
            spy.clear()
            // A message box shown by an earlier test may have taken the activation,
            // and with it the keyboard.
            root.Window.window.requestActivate()
            tryCompare(root.Window, "active", true)
        }

        function cleanup() {
            var message = scene.find(page, "firmwareFailedMsg")
            if (message)
                message.close()
            var warning = scene.find(page, "updateTipPopup")
            if (warning)
                warning.close()
            var dialog = scene.find(page, "imgFileDialog")
            if (dialog)
                dialog.close()
            MainStore.recoveryMode = false
        }

        // Dialogs and message boxes are made when first needed: one never made is not shown.
        function shown(name) {
            var found = scene.find(page, name)
            return found !== null && found.visible
        }

        function openFileDialog() {
            mouseClick(item("imgFileDialogButton"))
            var dialog = item("imgFileDialog")
            tryCompare(dialog, "visible", true)
            return dialog
        }

        // Chooses the file as the dialog does and waits for the page's check of it.
        function chooseFile(path) {
            AppActions.setImageFilePath(path)
            compare(item("imgFileTextField").text, path)
            tryCompare(item("firmwareFileCheck"), "checking", false)
        }

        function failureReason() {
            var message = item("firmwareFailedMsg")
            compare(message.visible, true)
            compare(message.text, "Update Firmware Failed.")
            compare(message.icon, StandardIcon.Warning)
            return message.informativeText
        }

        function warningLine(name) {
            return scene.find(item("updateTipPopup"), name)
        }

        function openWarning() {
            mouseClick(item("updateButton"))
            tryCompare(item("updateTipPopup"), "opened", true)
        }

        function confirmWarning() {
            mouseClick(item("okButton"))
            tryCompare(item("updateTipPopup"), "visible", false)
        }

        function firmwareActions() {
            return spy.types().filter(t => t === "updateFirmware" || t === "recoverFirmware")
        }

        function test_updateWithoutFileDoesNothing() {
            scene.addDevice()
            spy.clear()
            compare(item("updateButton").enabled, false)
            compare(String(item("updateButton").colorText), "#808080")
            mouseClick(item("updateButton"))
            // The warning is made when first asked for; it may not exist at all.
            var popup = scene.find(page, "updateTipPopup")
            verify(!popup || !popup.visible)
            compare(spy.actions.length, 0)
        }

        function test_fileNameRule_data() {
            return [
                { tag: "vendor image", path: vendorImage, starts: true },
                { tag: "vendor folder", path: fixture("fw_Tarvell_x/update.img"), starts: true },
                { tag: "other image", path: fixture("update.img"), starts: false },
                { tag: "other case", path: fixture("update_tarvell_22.img"), starts: false },
            ]
        }

        function test_fileNameRule(data) {
            var id = scene.addDevice()
            scene.addDevice()
            chooseFile(data.path)
            compare(shown("firmwareFailedMsg"), !data.starts)
            if (data.starts) {
                spy.clear()
                openWarning()
                confirmWarning()
            } else {
                compare(failureReason(), "The file format is invalid.")
                item("firmwareFailedMsg").close()
                spy.clear()
                mouseClick(item("updateButton"))
                var popup = scene.find(page, "updateTipPopup")
                verify(!popup || !popup.visible)
            }
            var updates = spy.ofType("updateFirmware")
            compare(updates.length, data.starts ? 1 : 0)
            if (data.starts) {
                compare(updates[0].id, id)
                compare(updates[0].path, data.path)
            }
            compare(spy.ofType("recoverFirmware").length, 0)
            compare(shown("firmwareFailedMsg"), !data.starts)
            compare(item("updateProgressBar").visible, data.starts)
            compare(item("updateButton").enabled, !data.starts)
        }

        // A file the check refuses is refused in both modes as soon as it is chosen,
        // with the check's reason; UPDATE then only repeats the refusal.
        function test_badFileIsRefusedWhenChosen_data() {
            return [
                { tag: "malformed image", file: "malformed_Tarvell_.img", recovery: false },
                { tag: "malformed image, recovery", file: "malformed_Tarvell_.img", recovery: true },
                { tag: "missing file", file: "missing_Tarvell_.img", recovery: false },
            ]
        }

        function test_badFileIsRefusedWhenChosen(data) {
            scene.addDevice()
            MainStore.recoveryMode = data.recovery
            spy.clear()
            chooseFile(fixture(data.file))
            var check = item("firmwareFileCheck")
            compare(check.ok, false)
            verify(check.problem.length > 0)
            compare(failureReason(), check.problem)
            item("firmwareFailedMsg").close()
            tryCompare(item("firmwareFailedMsg"), "visible", false)
            mouseClick(item("updateButton"))
            compare(failureReason(), check.problem)
            var popup = scene.find(page, "updateTipPopup")
            verify(!popup || !popup.visible)
            compare(firmwareActions(), [])
            compare(item("recoverBusyIndicator").running, false)
            compare(item("updateProgressBar").visible, false)
        }

        // The boot loader runs only a boot image: in recovery mode a sound bitstream
        // or Intel HEX file is refused as soon as it is chosen, though its own check
        // passes; outside recovery the same file may be sent.
        function test_recoveryTakesOnlyABootImage_data() {
            return [
                { tag: "bit, recovery", file: "fw_Tarvell_.bit", recovery: true },
                { tag: "hex, recovery", file: "fw_Tarvell_.hex", recovery: true },
                { tag: "bit, update", file: "fw_Tarvell_.bit", recovery: false },
                { tag: "hex, update", file: "fw_Tarvell_.hex", recovery: false },
            ]
        }

        function test_recoveryTakesOnlyABootImage(data) {
            scene.addDevice()
            MainStore.recoveryMode = data.recovery
            spy.clear()
            chooseFile(fixture(data.file))
            var check = item("firmwareFileCheck")
            compare(check.ok, true)
            compare(check.takenByRecovery, false)
            compare(shown("firmwareFailedMsg"), data.recovery)
            if (!data.recovery) {
                openWarning()
                confirmWarning()
                compare(spy.ofType("updateFirmware").map(m => m.path), [fixture(data.file)])
                return
            }
            var reason = "A recovery takes only an .img boot image."
            compare(failureReason(), reason)
            item("firmwareFailedMsg").close()
            tryCompare(item("firmwareFailedMsg"), "visible", false)
            mouseClick(item("updateButton"))
            compare(failureReason(), reason)
            var popup = scene.find(page, "updateTipPopup")
            verify(!popup || !popup.visible)
            compare(firmwareActions(), [])
            compare(item("recoverBusyIndicator").running, false)
        }

        function test_soundFileIsNotRefused() {
            scene.addDevice()
            chooseFile(vendorImage)
            compare(item("firmwareFileCheck").ok, true)
            compare(shown("firmwareFailedMsg"), false)
            compare(item("updateButton").enabled, true)
        }

        // A check still running when another file is chosen answers for a file that
        // no longer counts.
        function test_onlyTheLastChosenFileCounts() {
            scene.addDevice()
            AppActions.setImageFilePath(fixture("malformed_Tarvell_.img"))
            chooseFile(vendorImage)
            var check = item("firmwareFileCheck")
            compare(check.ok, true)
            compare(check.path, vendorImage)
            compare(shown("firmwareFailedMsg"), false)
            compare(item("updateButton").enabled, true)
        }

        function test_failureMessageTexts() {
            compare(shown("firmwareFailedMsg"), false)
            chooseFile(fixture("update.img"))
            compare(failureReason(), "The file format is invalid.")
            compare(item("firmwareFailedMsg").standardButtons, StandardButton.Ok)
        }

        // Stamping an empty serial text would erase the device's serial number.
        function test_emptySerialIsRefused() {
            scene.addDevice("SER0", "")
            chooseFile(vendorImage)
            spy.clear()
            mouseClick(item("updateButton"))
            compare(failureReason(), "The device's serial number could not be read.")
            var popup = scene.find(page, "updateTipPopup")
            verify(!popup || !popup.visible)
            compare(firmwareActions(), [])
        }

        function test_warningNamesDeviceAndFile() {
            scene.addDevice()
            scene.addDevice("ABC123", "ABC123DEF4567")
            AppActions.selectDevice(1)
            chooseFile(vendorImage)
            openWarning()
            compare(warningLine("warningDeviceLine").text, "- Device: Vexon HD+ (22.07.12) [ABC123]")
            compare(warningLine("warningFileLine").text, "- File: update_Tarvell_22.08.01.img")
            compare(warningLine("warningConnectedLine").text,
                    "- Keep the device connected and powered until the update is done.")
            compare(warningLine("warningUncheckedLine").visible, false)
            verify(scene.find(item("updateTipPopup"), "cancelButton").activeFocus)
        }

        function test_bitFileWarningSaysItCannotBeChecked() {
            scene.addDevice()
            var path = fixture("fw_Tarvell_.bit")
            chooseFile(path)
            compare(item("firmwareFileCheck").contentChecked, false)
            compare(shown("firmwareFailedMsg"), false)
            openWarning()
            compare(warningLine("warningFileLine").text, "- File: fw_Tarvell_.bit")
            var unchecked = warningLine("warningUncheckedLine")
            compare(unchecked.visible, true)
            compare(unchecked.text, "This kind of file cannot be checked.")
            spy.clear()
            confirmWarning()
            compare(spy.ofType("updateFirmware").map(m => m.path), [path])
        }

        // The update goes only to the device the warning named: when the devices
        // change under the open warning, OK sends nothing and says why.
        function test_deviceChangedUnderTheWarning_data() {
            return [
                { tag: "other device in the row", change: () => {
                    AppActions.enumUsbDevicesQuery()
                    scene.addDevice("XYZ999", "XYZ999ABC0000")
                } },
                { tag: "no device left", change: () => AppActions.enumUsbDevicesQuery() },
            ]
        }

        function test_deviceChangedUnderTheWarning(data) {
            scene.addDevice("ABC123", "ABC123DEF4567")
            chooseFile(vendorImage)
            openWarning()
            data.change()
            spy.clear()
            confirmWarning()
            compare(firmwareActions(), [])
            verify(failureReason().length > 0)
            compare(item("updateProgressBar").visible, false)
        }

        // The engine refuses too (for example an empty serial text) with -1: outside
        // recovery that is an update failure, not a recovery one.
        function test_updateFailureIsNotARecoveryFailure() {
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            AppActions.updateProgress(id, -1)
            verify(failureReason().length > 0)
            compare(shown("recoverFirmwareFailedMsg"), false)
            item("firmwareFailedMsg").close()
            tryCompare(MainStore, "updateFirmwareFailedMsgVisible", false)
        }

        // A reading that stays put is a warning only: the guards stay until the end.
        function test_stallWarning() {
            page.stallWarningInterval = 150
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            var tip = item("updateTipText")
            var running = "Please do NOT power off and remove USB Cable during firmware update."
            var stalled = "No progress for a minute. The device must stay connected."
            AppActions.updateProgress(id, 10)
            compare(tip.text, running)
            tryCompare(tip, "text", stalled, 2000)
            verify(tip.contentWidth <= item("updateTipRect").width)
            compare(MainStore.firmwareUpdateRunning, true)
            compare(String(item("updateTipRect").color), "#ff0000")
            AppActions.updateProgress(id, 10)
            compare(tip.text, stalled)
            AppActions.updateProgress(id, 20)
            compare(tip.text, running)
            tryCompare(tip, "text", stalled, 2000)
            AppActions.updateProgress(id, 100)
            compare(tip.text, "Done. Scan for device changes.")
            compare(MainStore.firmwareUpdateRunning, false)
            wait(300)
            compare(tip.text, "Done. Scan for device changes.")
        }

        function test_stallNeedsTheWholeInterval() {
            page.stallWarningInterval = 60000
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            AppActions.updateProgress(id, 10)
            compare(item("stallTimer").interval, 60000)
            compare(item("stallTimer").running, true)
            compare(page.progressStalled, false)
        }

        // The plain texts under an item, leaving out those inside controls (buttons).
        function textsIn(item) {
            var found = []
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.contentItem !== undefined)
                    continue
                if (child.text !== undefined && child.font !== undefined)
                    found.push(child)
                found = found.concat(textsIn(child))
            }
            return found
        }

        function test_warningLines() {
            scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            var popup = item("updateTipPopup")
            var lines = textsIn(popup.contentItem).filter(line => line.visible)
            compare(lines.map(line => line.text), [
                "- Please do NOT use the grabber as a video source during firmware update.",
                "- Please CHECK if firmware file is correct before firmware update.",
                "- Device: Vexon HD+ (22.07.12) [SER0]",
                "- File: update_Tarvell_22.08.01.img",
                "- Keep the device connected and powered until the update is done."])
            // The first two lines keep their place; the lines naming the device and
            // the file follow them, 24 high each.
            var tops = [20, 50, 80, 104, 128]
            for (var i = 0; i < lines.length; ++i) {
                compare(String(lines[i].color), "#ff0000")
                compare(lines[i].font.pixelSize, 14)
                compare(lines[i].height, i < 2 ? 30 : 24)
                compare(lines[i].verticalAlignment, Text.AlignVCenter)
                compare(lines[i].mapToItem(popup.contentItem, 0, 0).x, 10)
                compare(lines[i].mapToItem(popup.contentItem, 0, 0).y, tops[i])
                verify(lines[i].contentWidth <= lines[i].width, lines[i].text + " fits")
            }
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
        }

        function test_warningClosesWithoutAction_data() {
            return [
                { tag: "Escape", how: "escape" },
                { tag: "press outside", how: "outside" },
                { tag: "Cancel", how: "cancel" },
            ]
        }

        function test_warningClosesWithoutAction(data) {
            scene.addDevice()
            chooseFile(vendorImage)
            spy.clear()
            openWarning()
            var popup = item("updateTipPopup")
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.how === "outside")
                mouseClick(root, 570, 300)
            else
                mouseClick(item("cancelButton"))
            tryCompare(popup, "visible", false)
            compare(spy.actions.length, 0)
            compare(item("updateProgressBar").visible, false)
        }

        function test_recoveryWithoutSelectionSendsRecover() {
            MainStore.recoveryMode = true
            compare(MainStore.selectDeviceId, -1)
            var path = fixture("plain.img")
            chooseFile(path)
            compare(item("firmwareFileCheck").takenByRecovery, true)
            spy.clear()
            openWarning()
            confirmWarning()
            compare(spy.ofType("recoverFirmware").map(m => m.path), [path])
            compare(spy.ofType("updateFirmware").length, 0)
            compare(MainStore.recoverBusyIndicatorRunning, true)
            compare(item("recoverBusyIndicator").running, true)
            compare(shown("firmwareFailedMsg"), false)
            compare(item("updateProgressBar").visible, false)
            AppActions.updateProgress(0, 10)
            compare(item("recoverBusyIndicator").running, false)
            compare(item("updateProgressBar").visible, true)
            compare(scene.find(item("updateProgressBar"), "percentText").text, "10%")
        }

        function test_progressStates_data() {
            return [
                { tag: "0", progress: 0, shown: "0%", tipColour: "#ff0000", done: false },
                { tag: "42", progress: 42, shown: "42%", tipColour: "#ff0000", done: false },
                { tag: "100", progress: 100, shown: "100%", tipColour: "#2d6d9f", done: true },
                { tag: "-1", progress: -1, shown: "0%", tipColour: "#ff0000", done: false },
            ]
        }

        function test_progressStates(data) {
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            AppActions.updateProgress(id, data.progress)
            var bar = item("updateProgressBar")
            compare(bar.visible, true)
            compare(scene.find(bar, "percentText").text, data.shown)
            var tip = item("updateTipRect")
            compare(tip.visible, true)
            compare(String(tip.color), data.tipColour)
            compare(item("updateTipText").text, data.done
                    ? "Done. Scan for device changes."
                    : "Please do NOT power off and remove USB Cable during firmware update.")
            var update = item("updateButton")
            compare(update.enabled, false)
            compare(String(update.colorText), "#808080")
            compare(shown("firmwareFailedMsg"), data.progress === -1)
            compare(shown("recoverFirmwareFailedMsg"), false)

            var barHeard = audit.heard(bar)
            compare([barHeard.role, barHeard.name, barHeard.description],
                    [Accessible.ProgressBar, "Firmware update progress", data.shown])
            var tipHeard = audit.heard(tip)
            compare([tipHeard.role, tipHeard.name], [Accessible.AlertMessage, item("updateTipText").text])
        }

        function test_recoveryIndicatorIsNamed() {
            MainStore.recoverBusyIndicatorRunning = true
            var heard = audit.heard(item("recoverBusyIndicator"))
            MainStore.recoverBusyIndicatorRunning = false
            compare([heard.role, heard.name], [Accessible.Indicator, "Recovering the device"])
        }

        // The warning opens on its safe button; the keys press the focused one.
        function test_warningAnswersTheKeyboard_data() {
            return [
                { tag: "Return on Cancel", keys: [Qt.Key_Return], updates: 0 },
                { tag: "Enter on Cancel", keys: [Qt.Key_Enter], updates: 0 },
                { tag: "Tab, then Return on OK", keys: [Qt.Key_Tab, Qt.Key_Return], updates: 1 },
                { tag: "Tab, then Enter on OK", keys: [Qt.Key_Tab, Qt.Key_Enter], updates: 1 },
                { tag: "Tab, then Escape", keys: [Qt.Key_Tab, Qt.Key_Escape], updates: 0 },
            ]
        }

        function test_warningAnswersTheKeyboard(data) {
            scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            spy.clear()
            data.keys.forEach(key => keyClick(key))
            tryCompare(item("updateTipPopup"), "visible", false)
            compare(spy.ofType("updateFirmware").length, data.updates)
        }

        function test_newFileResetsShownProgress() {
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            AppActions.updateProgress(id, 100)
            compare(String(item("updateTipRect").color), "#2d6d9f")
            chooseFile(fixture("next_Tarvell_.img"))
            compare(scene.find(item("updateProgressBar"), "percentText").text, "0%")
            compare(String(item("updateTipRect").color), "#ff0000")
            compare(item("updateButton").enabled, false)
        }

        function test_searchReturnsPageToIdle() {
            var id = scene.addDevice()
            chooseFile(vendorImage)
            openWarning()
            confirmWarning()
            AppActions.updateProgress(id, 100)
            AppActions.enumUsbDevicesQuery()
            compare(item("updateProgressBar").visible, false)
            compare(item("updateTipRect").visible, false)
            compare(item("updateButton").enabled, true)
            compare(String(item("updateButton").colorText), "#000000")
            compare(item("imgFileTextField").text, vendorImage)
        }

        function test_recoveryFailureMessage() {
            compare(shown("recoverFirmwareFailedMsg"), false)
            AppActions.updateProgress(0, -1)
            var message = item("recoverFirmwareFailedMsg")
            compare(message.text, "Recover Failed.")
            compare(message.informativeText, "Replug device and Retry.")
            compare(message.icon, StandardIcon.Information)
            compare(message.standardButtons, StandardButton.Ok)
            compare(message.visible, true)
            message.click(StandardButton.Ok)
            compare(MainStore.recoverFirmwareFailedMsgVisible, false)
            compare(message.visible, false)
            AppActions.updateProgress(0, -1)
            compare(message.visible, true)
        }

        // The field always shows the file that UPDATE will use: typing neither changes
        // the chosen path nor makes the field show another one.
        function test_typingDoesNotChangeChosenPath() {
            chooseFile("C:/fw/a.img")
            var field = item("imgFileTextField")
            mouseClick(field)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            compare(MainStore.imageFilePath, "C:/fw/a.img")
            compare(spy.ofType("setImageFilePath").length, 1)
            compare(field.text, "C:/fw/a.img")
            chooseFile("C:/fw/a.img")
            compare(field.text, "C:/fw/a.img")
        }

        function test_pathCanBeSelectedWithTheMouse() {
            chooseFile("C:/fw/a.img")
            var field = item("imgFileTextField")
            mouseDrag(field, 2, field.height / 2, field.width - 4, 0)
            compare(field.selectedText, "C:/fw/a.img")
        }

        function test_fileDialogSettings() {
            compare(scene.find(page, "imgFileDialog"), null)
            var dialog = openFileDialog()
            compare(dialog.title, "Select firmware update file")
            compare(dialog.nameFilters, ["Firmware files (*.img *.bit)"])
            compare(dialog.folder, dialog.shortcuts.home)
        }

        function test_fileDialogAnswers() {
            var dialog = openFileDialog()
            var file = Qt.resolvedUrl("tst_firmwarepage.qml")
            dialog.clearSelection()
            verify(dialog.addSelection(file))
            dialog.accepted()
            dialog.rejected()
            compare(spy.ofType("setImageFilePath").map(m => m.path), [FileUrl.localPathFromUrl(file)])
            compare(MainStore.imageFilePath, FileUrl.localPathFromUrl(file))
            verify(FileUrl.localPathFromUrl(file).endsWith("/tests/qml/tst_firmwarepage.qml"))
        }

        function test_fileUrlToPath_data() {
            return [
                { tag: "drive", url: "file:///C:/fw/a.img", path: "C:/fw/a.img" },
                { tag: "network share", url: "file://server/share/fw.img",
                    path: "//server/share/fw.img" },
                { tag: "root folder", url: "file:///home/user/fw.img", path: "/home/user/fw.img" },
                { tag: "escapes", url: "file:///C:/my%20fw/a%23b%25.img", path: "C:/my fw/a#b%.img" },
                { tag: "bad escape", url: "file:///C:/fw/a%zz.img", path: "C:/fw/a%zz.img" },
                { tag: "not a file", url: "qrc:/desktop/fw.img", path: "" },
            ]
        }

        function test_fileUrlToPath(data) {
            compare(FileUrl.localPathFromUrl(data.url), data.path)
        }
    }
}
