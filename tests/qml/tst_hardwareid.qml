import QtQuick 2.15
import QtTest 1.15
import "../../qml/stores"
import "../../qml/stores/parameter/HardwareID.js" as HardwareID

TestCase {
    name: "HardwareID"

    function test_tableHoldsTheSupportedDevicesInOrder() {
        compare(Object.keys(HardwareID.hwID_VOSK),
                ["7E3DF57A", "7E3DF57B", "7E3DB57A", "7E3DB57B", "4F195300", "4F195301"]);
        for (const key in HardwareID.hwID_VOSK)
            compare(HardwareID.hwID_VOSK[key], ["RX5120 USB"], key);
        compare(Object.keys(HardwareID.hwID), ["0"]);
        verify(HardwareID.hwID[0] === HardwareID.hwID_VOSK);
    }

    function test_lookupAndSupportTest_data() {
        return [
            { tag: "HDMI model", hwID: "4F195300", model: "RX5120 USB", valid: true },
            { tag: "SDI model", hwID: "4F195301", model: "RX5120 USB", valid: true },
            { tag: "other vendor part", hwID: "7E3DB57B", model: "RX5120 USB", valid: true },
            { tag: "unknown product part", hwID: "4F195302", model: undefined, valid: false },
            { tag: "lower case", hwID: "4f195300", model: undefined, valid: false },
            { tag: "unknown device", hwID: "046D0825", model: undefined, valid: false },
            // The support test searches the table's text, so a piece of a key or of
            // the model name passes it without being a key.
            { tag: "part of a key", hwID: "F195", model: undefined, valid: true },
            { tag: "model name text", hwID: "RX5120", model: undefined, valid: true }
        ];
    }

    function test_lookupAndSupportTest(data) {
        const entry = HardwareID.hwID[MainStore.hwIdIndex][data.hwID];
        compare(entry === undefined ? undefined : entry[0], data.model);
        compare(MainStore.isValidDevice(data.hwID), data.valid);
    }
}
