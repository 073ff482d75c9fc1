import QtQuick 2.15
import QtTest 1.15

PagesFixture {
    id: fixture

    PageTestCase {
        name: "PageGeometry"

        function item(name) {
            const found = findChild(fixture.content, name);
            verify(found, name);
            return found;
        }

        // Right edge of a label in page coordinates; columns are placed relative to it.
        function rightOf(labelName) {
            const label = item(labelName);
            return label.x + label.width;
        }

        function init() {
            fixture.reset([{ hwID: "4F195300" }], 1);
        }

        function test_geometry_data() {
            const comboX = rightOf("audioInputLabel") + 50;
            const stripX = rightOf("volumeLabel") + 80;
            const uvcColumnX = rightOf("outputHeightLabel") + 50;
            // Rows centred on a 50 high label at y: top = y + 25 - height / 2.
            return [
                { tag: "Preferred EDID label", name: "preferredEdidLabel", x: 10, y: 0, height: 50 },
                { tag: "Audio input label", name: "audioInputLabel", x: 10, y: 35, height: 50 },
                { tag: "Volume label", name: "volumeLabel", x: 10, y: 70, height: 50 },
                { tag: "Transfer pipe label", name: "transferPipeLabel", x: 10, y: 105, height: 50 },
                { tag: "EDID combo box", name: "preferredEdidComboBox", x: comboX, y: 11, width: 200, height: 28 },
                { tag: "EDID file button", name: "edidFileDialogButton", x: comboX + 210, y: 5, width: 40, height: 40 },
                { tag: "audio input combo box", name: "audioInputComboBox", x: comboX, y: 46, width: 200, height: 28 },
                { tag: "volume strip", name: "volumeStrip", x: stripX, y: 70, width: 530 - stripX, height: 50 },
                { tag: "volume icon", name: "volumeImage", x: stripX, y: 85, width: 20, height: 20 },
                { tag: "volume slider", name: "volumeSlider", x: stripX + 30, y: 85, width: 300, height: 20 },
                { tag: "volume value", name: "volumeValueText", x: 500, width: 20 },
                { tag: "transfer pipe combo box", name: "transferPipeComboBox", x: comboX, y: 116, width: 200, height: 28 },

                { tag: "Device name label", name: "deviceNameLabel", x: 10, y: 0, height: 50 },
                { tag: "name field", name: "deviceNameTextField", x: 120, y: 11, width: 310, height: 28 },
                { tag: "name tip", name: "deviceNameTipRect", x: 10, y: 80, width: 512, height: 30 },
                { tag: "name Apply", name: "deviceNameApplyButton", x: 460, y: 116, width: 60, height: 28 },

                { tag: "Custom resolution label", name: "customResolutionLabel", x: 10, y: 0, height: 50 },
                { tag: "Output width label", name: "outputWidthLabel", x: 10, y: 35, height: 50 },
                { tag: "Output height label", name: "outputHeightLabel", x: 10, y: 70, height: 50 },
                { tag: "Output frame rate label", name: "outputFrameRateLabel", x: 10, y: 105, height: 50 },
                { tag: "check box", name: "uvcModesEnableCheckBox", x: uvcColumnX - 4 },
                { tag: "width field", name: "uvcModesWidthTextField", x: uvcColumnX, y: 46, width: 200, height: 28 },
                { tag: "height field", name: "uvcModesHeightTextField", x: uvcColumnX, y: 81, width: 200, height: 28 },
                { tag: "frame rate combo box", name: "uvcModesFrameRateComboBox", x: uvcColumnX, y: 116, width: 200, height: 28 },
                { tag: "UVC Apply", name: "uvcModesApplyButton", x: 460, y: 116, width: 60, height: 28 }
            ];
        }

        function test_geometry(data) {
            const element = item(data.name);
            const page = element.parent.objectName === "volumeStrip" ? element.parent.parent
                                                                    : element.parent;
            compare(Qt.size(page.width, page.height), Qt.size(530, 154));
            const topLeft = element.mapToItem(page, 0, 0);
            compare(topLeft.x, data.x);
            if (data.y !== undefined)
                compare(topLeft.y, data.y);
            if (data.width !== undefined)
                compare(element.width, data.width);
            if (data.height !== undefined)
                compare(element.height, data.height);
        }

        function test_centredOnTheirRows_data() {
            return [
                { tag: "check box", name: "uvcModesEnableCheckBox", centre: 25 },
                { tag: "volume value", name: "volumeValueText", centre: 95 }
            ];
        }

        function test_centredOnTheirRows(data) {
            const element = item(data.name);
            const page = element.parent.objectName === "volumeStrip" ? element.parent.parent
                                                                    : element.parent;
            // Anchoring rounds an odd-height item's top to a whole pixel.
            fuzzyCompare(element.mapToItem(page, 0, element.height / 2).y, data.centre, 0.5);
        }

        // The font family is checked in the real window, where it differs from the default.
        function test_labelLook_data() {
            return ["preferredEdidLabel", "audioInputLabel", "volumeLabel", "transferPipeLabel",
                    "deviceNameLabel", "customResolutionLabel", "outputWidthLabel",
                    "outputHeightLabel", "outputFrameRateLabel"].map(name => ({ tag: name }));
        }

        function test_labelLook(data) {
            const label = item(data.tag);
            compare(label.font.pixelSize, 16);
            compare(label.verticalAlignment, Text.AlignVCenter);
        }
    }
}
