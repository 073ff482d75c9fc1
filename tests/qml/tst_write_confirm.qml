import QtQuick 2.15
import QtTest 1.15
import QuickFlux 1.0
import "../../qml/actions"
import "../../qml/stores"

// The Settings page on the real store, with a stand-in for the engine that answers
// each write as a device does: with the value it reads back, which is the written
// one when the device takes it and its old one when it ignores the write.
PagesFixture {
    id: fixture

    property bool deviceTakesWrites: true
    // What device 0 holds before any write: transfer pipe Isochronous, volume 40.
    property var held: ({ "transferPipe": 0, "volume": 40 })

    Connections {
        target: AppDispatcher
        function onDispatched(type, message) {
            if (type === ActionTypes.setTransferPipe)
                AppActions.deviceTransferPipe(message.id, fixture.deviceTakesWrites
                                              ? message.index : fixture.held.transferPipe);
            if (type === ActionTypes.setDeviceAudioVolume)
                AppActions.deviceAudioVolume(message.id, fixture.deviceTakesWrites
                                             ? message.volume : fixture.held.volume);
        }
    }

    PageTestCase {
        name: "WriteConfirm"

        property var slider
        property var pipeBox
        property var volumeTimer

        function initTestCase() {
            slider = findChild(fixture.content, "volumeSlider");
            pipeBox = findChild(fixture.content, "transferPipeComboBox");
            volumeTimer = findChild(fixture.content, "setAudioVolumeTimer");
            verify(slider && pipeBox && volumeTimer);
        }

        function init() {
            fixture.reset([
                { hwID: "4F195300", volume: fixture.held.volume, transferPipe: fixture.held.transferPipe },
                { hwID: "4F195301", volume: 10, transferPipe: 1 }
            ], 1);
        }

        function cleanup() {
            volumeTimer.stop();
            fixture.deviceTakesWrites = true;
        }

        function clickRow(row) {
            mouseClick(fixture.deviceList(), 60, row * 24 + 12);
            compare(MainStore.selectDeviceId, row);
        }

        function releaseSliderAt(value) {
            const travel = slider.availableWidth - slider.handle.width;
            const x = slider.leftPadding + slider.handle.width / 2 + travel * value / 100;
            mousePress(slider, x, slider.height / 2);
            mouseRelease(slider, x, slider.height / 2);
        }

        function test_switchAndBackShowsWhatTheDeviceHolds_data() {
            return [
                { tag: "transfer pipe taken", takes: true, shows: "Bulk" },
                { tag: "transfer pipe ignored", takes: false, shows: "Isochronous" },
                { tag: "volume taken", takes: true, volume: 70 },
                { tag: "volume ignored", takes: false, volume: 40 }
            ];
        }

        function test_switchAndBackShowsWhatTheDeviceHolds(data) {
            fixture.deviceTakesWrites = data.takes;
            if (data.shows !== undefined) {
                pick(pipeBox, 1);
            } else {
                releaseSliderAt(70);
                tryVerify(() => fixture.spy.ofType("deviceAudioVolume").length === 1, 3000);
            }
            clickRow(1);
            clickRow(0);
            if (data.shows !== undefined) {
                compare(pipeBox.currentText, data.shows);
                compare(MainStore.selectedDevice.transferPipe, data.takes ? 1 : 0);
            } else {
                compare(slider.value, data.volume);
                compare(MainStore.selectedDevice.volume, data.volume);
            }
        }
    }
}
