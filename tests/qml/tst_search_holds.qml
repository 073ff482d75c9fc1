import QtQuick 2.15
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

    TestCase {
        name: "SearchHolds"
        when: windowShown

        function item(name) {
            const found = findChild(fixture.content, name)
            verify(found, "no object named " + name)
            return found
        }

        function searches() {
            return fixture.spy.ofType("enumUsbDevicesQuery").length
        }

        function init() {
            fixture.reset([{ hwID: "4F195300" }, { hwID: "4F195300" }], 0)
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
                  release: function() { AppActions.updateProgress(0, 100) } }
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

        function test_withoutHoldsTheSearchRunsAfterTheQuietSpell() {
            world.plug()
            tryVerify(function() { return searches() === 1 }, 5000)
            verify(!DeviceChanges.searchHeld)
        }
    }
}
