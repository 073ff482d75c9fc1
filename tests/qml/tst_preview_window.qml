import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Vexon.Testing 1.0
import "../../qml/actions"
import "../../qml/stores"
import "../../qml/views"

// The live preview as the user meets it: a double-click or Enter on a row asks
// for it, the row's tooltip tells devices of one batch apart, one window per
// device that follows its device through a search and closes when the device is
// not listed again, "No signal" over black, and meters in dB.
Item {
    id: root
    width: 530
    height: 340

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
        id: contentComponent
        Content {}
    }

    Component {
        id: previewsComponent
        PreviewWindows {
            relistTimeoutMs: 100
        }
    }

    Component {
        id: meterComponent
        LevelMeter {
            height: 200
        }
    }

    TestCase {
        name: "PreviewWindow"
        when: windowShown

        function item(parent, name) {
            var found = scene.find(parent, name)
            verify(found, "no object named " + name)
            return found
        }

        // Two devices of one batch: their rows read alike.
        function addTwinDevices() {
            var first = scene.addDevice("VXH220")
            var second = scene.addDevice("VXH220")
            AppActions.deviceSerialText(first, "VXH2207000123")
            AppActions.deviceSerialText(second, "VXH2207000456")
            return [first, second]
        }

        function visibleTextStartingWith(parent, prefix) {
            if (!parent)
                return null
            if (parent.visible && parent.text !== undefined && String(parent.text).indexOf(prefix) === 0)
                return parent
            for (var i = 0; i < parent.children.length; ++i) {
                var found = visibleTextStartingWith(parent.children[i], prefix)
                if (found)
                    return found
            }
            return null
        }

        function init() {
            scene.resetStore()
            spy.clear()
        }

        function test_doubleClickAndEnterAskForThePreview() {
            var view = createTemporaryObject(contentComponent, root)
            var ids = addTwinDevices()
            var list = item(view, "deviceListView")
            // Rows take mouse input once the list has laid them out.
            tryVerify(function() { return list.itemAtIndex(1) !== null })
            spy.clear()

            mouseDoubleClickSequence(list, 20, 24 + 12)
            tryVerify(function() { return spy.ofType("openPreview").length === 1 })
            compare(spy.ofType("openPreview")[0].id, ids[1])

            list.currentIndex = 0
            list.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            var asked = spy.ofType("openPreview")
            compare(asked.length, 3)
            compare(asked[1].id, ids[0])
            compare(asked[2].id, ids[0])
        }

        function test_rowTooltipNamesTheWholeSerialAndHardwareId() {
            var view = createTemporaryObject(contentComponent, root)
            addTwinDevices()
            var list = item(view, "deviceListView")
            tryVerify(function() { return list.itemAtIndex(1) !== null })

            mouseMove(list, 30, 24 + 12)
            var tip = null
            tryVerify(function() {
                tip = visibleTextStartingWith(root.Window.contentItem, "Serial number:")
                return tip !== null
            }, 3000)
            compare(tip.text, "Serial number: VXH2207000456\nHardware ID: 4F195300")
            mouseMove(list, 30, 12)
            tryVerify(function() {
                tip = visibleTextStartingWith(root.Window.contentItem, "Serial number:")
                return tip !== null && tip.text.indexOf("VXH2207000123") !== -1
            }, 3000)
        }

        function test_oneWindowPerDeviceClosedWithItsRow() {
            var previews = createTemporaryObject(previewsComponent, root)
            var ids = addTwinDevices()
            AppActions.deviceSignalStatus(ids[1], "1920x1080p @60.00")
            spy.clear()

            AppActions.openPreview(ids[1])
            var window = previews.windowOf(ids[1])
            verify(window)
            compare(window.title, "Preview \u2014 Vexon HD+ (22.07.12) [VXH220] VXH2207000456")
            compare(window.visible, true)
            compare(window.width, 640 + item(window.contentItem, "meters").width)
            tryCompare(item(window.contentItem, "pictureArea"), "height", 360)
            var watched = spy.ofType("watchPreview")
            compare(watched.length, 1)
            compare(watched[0].id, ids[1])
            verify(watched[0].watch !== undefined && watched[0].watch !== null)
            compare(item(window.contentItem, "noSignalText").visible, false)
            compare(item(window.contentItem, "signalText").text, "Input signal: 1920x1080p @60.00")

            AppActions.openPreview(ids[1])
            compare(previews.windowOf(ids[1]), window)
            compare(spy.ofType("watchPreview").length, 1)
            compare(previews.windows.length, 1)

            // A search that does not list the device again closes its window.
            AppActions.enumUsbDevicesQuery()
            tryVerify(function() { return previews.windows.length === 0 })
        }

        function test_windowFollowsItsDeviceThroughASearch() {
            var previews = createTemporaryObject(previewsComponent, root)
            var ids = addTwinDevices()
            AppActions.openPreview(ids[0])
            AppActions.openPreview(ids[1])
            var kept = previews.windowOf(ids[1])
            spy.clear()

            AppActions.enumUsbDevicesQuery()
            var newcomer = scene.addDevice("VXH999", "VXH9990000999")
            var relisted = scene.addDevice("VXH220", "VXH2207000456")
            compare(kept.deviceId, relisted)
            compare(previews.windowOf(relisted), kept)
            var watched = spy.ofType("watchPreview")
            compare(watched.length, 1)
            compare(watched[0].id, relisted)
            compare(kept.title, "Preview — Vexon HD+ (22.07.12) [VXH220] VXH2207000456")

            tryVerify(function() { return previews.windows.length === 1 })
            compare(previews.windows[0], kept)
            compare(previews.windowOf(newcomer), null)
        }

        function test_withoutSignalNoSignalOverBlackAndMetersAtRest() {
            var previews = createTemporaryObject(previewsComponent, root)
            var ids = addTwinDevices()
            AppActions.openPreview(ids[0])
            var window = previews.windowOf(ids[0])
            verify(window)
            compare(String(window.color), "#000000")
            compare(item(window.contentItem, "noSignalText").visible, true)
            compare(item(window.contentItem, "noSignalText").text, "No signal")
            compare(item(window.contentItem, "videoOutput").visible, false)
            compare(item(window.contentItem, "leftMeter").level, 0)
            compare(item(window.contentItem, "rightMeter").level, 0)
            compare(item(window.contentItem, "frameRateText").text, "")
        }

        function openWithSignal(status) {
            var previews = createTemporaryObject(previewsComponent, root)
            var id = scene.addDevice("VXH220")
            if (status !== "")
                AppActions.deviceSignalStatus(id, status)
            AppActions.openPreview(id)
            var window = previews.windows[id]
            verify(window)
            return window
        }

        // Every shown text on a window's content, with its box in window coordinates.
        function shownTexts(parent, found) {
            if (!parent.visible)
                return found
            if (parent.text !== undefined && parent.font !== undefined && parent.text !== "")
                found.push({ item: parent, box: parent.mapToItem(null, 0, 0, parent.width, parent.height) })
            for (var i = 0; i < parent.children.length; ++i)
                shownTexts(parent.children[i], found)
            return found
        }

        function test_atItsMinimumSizeTextsStayApartAndInside_data() {
            return [{ tag: "with signal", status: "1920x1080p @59.94" },
                    { tag: "without signal", status: "" }]
        }

        function test_atItsMinimumSizeTextsStayApartAndInside(data) {
            var window = openWithSignal(data.status)
            item(window.contentItem, "frameRateText").text = "59.94 fps"
            window.width = window.minimumWidth
            window.height = window.minimumHeight
            tryCompare(window.contentItem, "width", window.minimumWidth)
            tryCompare(window.contentItem, "height", window.minimumHeight)
            waitForRendering(window.contentItem)

            var texts = shownTexts(window.contentItem, [])
            verify(texts.length >= 6, texts.length + " texts")
            texts.forEach(function(shown) {
                var box = shown.box
                var name = shown.item.objectName + " \"" + shown.item.text + "\""
                verify(box.x >= 0 && box.y >= 0 && box.x + box.width <= window.width
                       && box.y + box.height <= window.height, name + " leaves the window")
                verify(shown.item.contentWidth <= shown.item.width + 0.5, name + " runs past its box")
            })
            for (var a = 0; a < texts.length; ++a) {
                for (var b = a + 1; b < texts.length; ++b) {
                    var p = texts[a].box, q = texts[b].box
                    verify(p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y
                           || q.y + q.height <= p.y,
                           texts[a].item.text + " overlaps " + texts[b].item.text)
                }
            }
        }

        function test_previewIsNamedForScreenReaders() {
            var window = openWithSignal("1920x1080p @60.00")
            // A screen reader finds only what has been laid out.
            tryCompare(item(window.contentItem, "pictureArea"), "height", 360)
            var meter = item(window.contentItem, "leftMeter")
            meter.level = 80
            item(window.contentItem, "frameRateText").text = "60.0 fps"
            var heard = [audit.heard(item(window.contentItem, "pictureArea")), audit.heard(meter),
                         audit.heard(item(window.contentItem, "rightMeter")),
                         audit.heard(item(window.contentItem, "frameRateText"))]
            compare(heard.map(h => [h.role, h.name, h.description]), [
                        [Accessible.Graphic, "Picture of Vexon HD+ (22.07.12) [VXH220]", ""],
                        [Accessible.Indicator, "Left channel level", "-18.0 dB"],
                        [Accessible.Indicator, "Right channel level", "-90.0 dB"],
                        [Accessible.StaticText, "Frame rate", "60.0 fps"]])
            compare(audit.problems(window), [])
        }

        function test_openingAnUnlistedDeviceDoesNothing() {
            var previews = createTemporaryObject(previewsComponent, root)
            AppActions.openPreview(7)
            compare(previews.windows.length, 0)
        }

        function test_meterShowsDecibelsWithPeakHold_data() {
            return [
                { tag: "tone left", level: 80, text: "-18.0", fill: 0.8 },
                { tag: "tone right", level: 60, text: "-36.0", fill: 0.6 },
                { tag: "full scale", level: 100, text: "0.0", fill: 1.0 },
                { tag: "silence", level: 0, text: "-90.0", fill: 0.0 }
            ]
        }

        function test_meterShowsDecibelsWithPeakHold(data) {
            var meter = createTemporaryObject(meterComponent, root)
            meter.level = data.level
            compare(item(meter, "valueText").text, data.text)
            var bar = item(meter, "bar")
            fuzzyCompare(bar.height, bar.parent.height * data.fill, 0.5)
        }

        function test_peakHoldsThenFalls() {
            var meter = createTemporaryObject(meterComponent, root)
            meter.level = 80
            meter.level = 60
            compare(meter.peakLevel, 80)
            verify(item(meter, "peakMark").visible)
            tryCompare(meter, "peakLevel", 60, 3000)
        }
    }
}
