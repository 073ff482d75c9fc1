import QtQuick 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import QtTest 1.15
import Vexon.Rules 1.0
import Vexon.Testing 1.0
import "../../qml/actions"
import "../../qml/stores"

// A device plugged in while the user holds a device id or unsaved input: the
// search that follows waits until the hold ends, then runs once.
PagesFixture {
    id: fixture

    SimulatedDevices {
        id: world
    }

    SceneHelper {
        id: scene
    }

    MainWindowLoader {
        id: loader
    }

    TestCase {
        id: testCase
        name: "SearchHolds"
        when: windowShown

        // The program's real window, for the question its closing asks.
        property var window: null

        // Also finds what dialogs and popups hold, made when first needed.
        function item(name, root) {
            const found = scene.find(root || fixture.content, name)
            verify(found, "no object named " + name)
            return found
        }

        function searches() {
            return fixture.spy.ofType("enumUsbDevicesQuery").length
        }

        function init() {
            // A message box, a file dialog or a window of an earlier test may have taken
            // the activation, and with it the keys. A dialog's window counts as part of
            // this one while it has the keys, so the activation is waited for, not read.
            fixture.Window.window.requestActivate()
            wait(20)
            tryCompare(fixture.Window.window, "active", true)
            fixture.reset([{ hwID: "4F195300" }, { hwID: "4F195300" }], 0)
            AppActions.deviceSerialText(0, "SERIAL-0")
            AppActions.deviceSerialText(1, "SERIAL-1")
            // A search of an earlier test that no engine answered still looks for the
            // device selected then.
            AppActions.selectDevice(0)
            compare(MainStore.selectDeviceId, 0)
            fixture.spy.clear()
        }

        function cleanup() {
            for (const name of ["updateTipPopup", "firmwareFailedMsg", "recoverFirmwareFailedMsg",
                                "edidFileDialog"]) {
                const dialog = scene.find(fixture.content, name)
                if (dialog)
                    dialog.close()
            }
            MainStore.recoveryMode = false
            AppActions.setImageFilePath("")
            window = null
        }

        // UPDATE with a sound image, as the user does: the warning opens.
        function openUpdateWarning() {
            AppActions.selectPage(0)
            AppActions.setImageFilePath(scene.soundImagePath())
            tryCompare(item("firmwareFileCheck"), "checking", false)
            mouseClick(item("updateButton"))
            tryCompare(item("updateTipPopup"), "opened", true)
        }

        function confirmUpdateWarning() {
            openUpdateWarning()
            mouseClick(item("okButton", item("updateTipPopup")))
            tryCompare(item("updateTipPopup"), "visible", false)
        }

        // The engine reports the update failed: the update's hold ends as its
        // message opens.
        function failUpdate() {
            confirmUpdateWarning()
            compare(fixture.spy.ofType("updateFirmware").length, 1)
            AppActions.updateProgress(0, -1)
            verify(!MainStore.firmwareUpdateRunning)
            tryCompare(item("firmwareFailedMsg"), "visible", true)
        }

        // A recovery confirmed in recovery mode (F12), as the user starts one.
        function startRecovery() {
            MainStore.recoveryMode = true
            confirmUpdateWarning()
            compare(fixture.spy.ofType("recoverFirmware").length, 1)
            verify(MainStore.recoverBusyIndicatorRunning)
        }

        function failRecovery() {
            startRecovery()
            AppActions.updateProgress(0, -1)
            verify(!MainStore.firmwareUpdateRunning)
            tryCompare(item("recoverFirmwareFailedMsg"), "visible", true)
        }

        // Closing the real window during an update asks first; the update then ends
        // while the question is still open.
        function askToCloseDuringUpdate() {
            compare(loader.windowComponent.status, Component.Ready, loader.windowComponent.errorString())
            window = createTemporaryObject(loader.windowComponent, testCase)
            AppActions.updateFirmware(0, "/nowhere/fw_Tarvell_.img")
            window.close()
            tryCompare(item("closeDuringUpdateQuestion", window.contentItem), "opened", true)
            AppActions.updateProgress(0, 100)
            verify(!MainStore.firmwareUpdateRunning)
        }

        function typeDeviceName() {
            AppActions.selectPage(2)
            mouseClick(item("deviceNameTextField"))
            keyClick(Qt.Key_A)
        }

        function tickUvcModes() {
            AppActions.selectPage(3)
            mouseClick(item("uvcModesEnableCheckBox"))
        }

        function openEdidDialog() {
            AppActions.selectPage(1)
            mouseClick(item("edidFileDialogButton"))
            tryCompare(item("edidFileDialog"), "visible", true)
        }

        function releaseVolumeAt70() {
            AppActions.selectPage(1)
            const slider = item("volumeSlider")
            const travel = slider.availableWidth - slider.handle.width
            const x = slider.leftPadding + slider.handle.width / 2 + travel * 0.7
            mousePress(slider, x, slider.height / 2)
            mouseRelease(slider, x, slider.height / 2)
        }

        function test_searchWaits_data() {
            return [
                { tag: "device name typed, then applied", hold: typeDeviceName,
                  release: function() { mouseClick(item("deviceNameApplyButton")) } },
                { tag: "device name typed, then another device selected", hold: typeDeviceName,
                  release: function() { AppActions.selectDevice(1) } },
                { tag: "UVC mode changed, then another device selected", hold: tickUvcModes,
                  release: function() { AppActions.selectDevice(1) } },
                { tag: "file dialog open", hold: openEdidDialog,
                  release: function() { item("edidFileDialog").close() } },
                { tag: "volume write pending", hold: releaseVolumeAt70,
                  release: function() {} },
                { tag: "firmware update running",
                  hold: function() { AppActions.updateFirmware(0, "/nowhere/fw_Tarvell_.img") },
                  release: function() { AppActions.updateProgress(0, 100) } },
                { tag: "firmware update warning open, then cancelled", hold: openUpdateWarning,
                  release: function() { mouseClick(item("cancelButton", item("updateTipPopup"))) } },
                { tag: "update failed, its message open", hold: failUpdate,
                  release: function() { item("firmwareFailedMsg").click(StandardButton.Ok) } },
                { tag: "recovery failed, its message open", hold: failRecovery,
                  release: function() { item("recoverFirmwareFailedMsg").click(StandardButton.Ok) } },
                { tag: "recovery running until done", hold: startRecovery,
                  release: function() {
                      // Its first reading stops the busy indicator; the recovery runs on.
                      AppActions.updateProgress(0, 50)
                      verify(!MainStore.recoverBusyIndicatorRunning)
                      wait(100)
                      verify(DeviceChanges.searchHeld)
                      compare(searches(), 0)
                      AppActions.updateProgress(0, 100)
                  } },
                { tag: "close question open after the update ended", hold: askToCloseDuringUpdate,
                  release: function() {
                      mouseClick(item("keepRunningButton", window.contentItem))
                  } }
            ]
        }

        function test_searchWaits(data) {
            data.hold()
            world.plug()
            tryVerify(function() { return DeviceChanges.searchHeld }, 5000, "the search is held")
            compare(searches(), 0)
            data.release()
            tryVerify(function() { return searches() === 1 }, 5000, "one search")
            verify(!DeviceChanges.searchHeld)
        }

        // The held search lists the devices afresh, a new one first, so every id
        // moves up by one: the selected device is found again by its serial text,
        // and the page on show stays.
        function test_heldSearchKeepsTheSelectionAndThePage_data() {
            return [
                { tag: "Settings page, EDID file dialog", page: 1, pageName: "settingsPage",
                  hold: openEdidDialog, release: function() { item("edidFileDialog").close() } },
                { tag: "Device name page, name typed, then applied", page: 2,
                  pageName: "deviceNamePage", hold: typeDeviceName,
                  release: function() { mouseClick(item("deviceNameApplyButton")) } },
                { tag: "Firmware page, update warning, then cancelled", page: 0,
                  pageName: "firmwarePage", hold: openUpdateWarning,
                  release: function() { mouseClick(item("cancelButton", item("updateTipPopup"))) } }
            ]
        }

        function test_heldSearchKeepsTheSelectionAndThePage(data) {
            const list = fixture.deviceList()
            mouseClick(list.itemAtIndex(1))
            compare(MainStore.selectedDevice.serialText, "SERIAL-1")
            data.hold()
            compare(MainStore.settingsPagesModel.get(data.page).visiblePage, true)
            world.plug()
            tryVerify(function() { return DeviceChanges.searchHeld }, 5000, "the search is held")
            data.release()
            tryVerify(function() { return searches() === 1 }, 5000, "one search")
            // The engine's answer: the device plugged in comes first.
            const serials = ["SERIAL-NEW", "SERIAL-0", "SERIAL-1"]
            serials.forEach((serial, deviceNum) => AppActions.enumUsbDevicesReply("4F195300", deviceNum))
            serials.forEach((serial, id) => {
                AppActions.createDeviceResult(id, "4F195300", "Vexon HD+", "22.07.12", "SN" + id)
                AppActions.deviceSerialText(id, serial)
            })
            list.forceLayout()
            compare(MainStore.selectDeviceId, 2)
            compare(MainStore.selectedDevice.serialText, "SERIAL-1")
            tryCompare(list, "currentIndex", 2)
            compare(MainStore.selectDeviceId, 2)
            const shown = []
            for (let page = 0; page < MainStore.settingsPagesModel.count; ++page)
                shown.push(MainStore.settingsPagesModel.get(page).visiblePage)
            compare(shown, [0, 1, 2, 3].map(page => page === data.page))
            verify(item(data.pageName).visible, data.pageName + " is on show")
        }

        function test_withoutHoldsTheSearchRunsAfterTheQuietSpell() {
            world.plug()
            tryVerify(function() { return searches() === 1 }, 5000)
            verify(!DeviceChanges.searchHeld)
        }
    }
}
