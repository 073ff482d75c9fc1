import QtQml 2.15
import "../actions"

// A released volume reaches the device whose control was released, one second after
// the first release; later releases for that device within the second only replace
// the value. A release for another device sends the waiting one first, so no device
// gets a volume meant for another.
QtObject {
    id: pending

    property var deviceId: null
    property real volume: 0

    // A write still waiting holds back automatic searches, which renumber devices.
    property SearchHold hold: SearchHold {
        active: pending.timer.running
    }

    function request(id, value) {
        if (timer.running && id !== deviceId) {
            timer.stop();
            send();
        }
        deviceId = id;
        volume = value;
        timer.start();
    }

    function send() {
        AppActions.setDeviceAudioVolume(deviceId, volume);
    }

    // start() leaves a running timer alone, so the write stays a second after the
    // first release.
    property Timer timer: Timer {
        objectName: "setAudioVolumeTimer"
        interval: 1000
        repeat: false
        onTriggered: pending.send()
    }
}
