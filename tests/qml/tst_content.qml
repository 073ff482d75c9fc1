import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"
import "../../qml/views"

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

    Component {
        id: contentComponent
        Content {}
    }

    TestCase {
        name: "Content"
        when: windowShown

        property var view: null

        function item(name) {
            var found = scene.find(view, name)
            verify(found, "no object named " + name)
            return found
        }

        function init() {
            scene.resetStore()
            view = createTemporaryObject(contentComponent, root)
            spy.clear()
        }

        SignalSpy {
            id: timerExpiries
            signalName: "triggered"
        }

        // The list takes up new rows on its next layout pass; the indicator must stop
        // because of the row, not because its 3 seconds ran out.
        function stopBusyIndicatorWithRow() {
            timerExpiries.target = item("deviceEnumTimer")
            timerExpiries.clear()
            scene.addDevice()
            tryCompare(item("busyIndicator"), "running", false, 5000)
            compare(timerExpiries.count, 0)
        }

        function test_noDeviceSpinsThreeSecondsThenStops() {
            var busy = item("busyIndicator")
            var timer = item("deviceEnumTimer")
            var started = Date.now()
            compare(busy.running, true)
            compare(timer.running, true)
            compare(timer.interval, 3000)
            tryCompare(busy, "running", false, 5000)
            verify(Date.now() - started >= 2900, "stopped after " + (Date.now() - started) + " ms")
            compare(timer.running, false)
            compare(item("settingsPageItem").enabled, false)
            compare(item("disabledOverlay").visible, true)
            compare(String(item("disabledOverlay").color), "#80bfbfbf")
            compare(item("inputSignalText").text, "Input signal: device not selected")
            compare(item("deviceListView").count, 0)
        }

        function test_firstRowStopsIndicatorAndIsSelected() {
            compare(item("busyIndicator").running, true)
            stopBusyIndicatorWithRow()
            compare(item("deviceEnumTimer").running, false)
            var list = item("deviceListView")
            tryCompare(list, "currentIndex", 0)
            compare(spy.ofType("selectDevice").map(m => m.id), [0])
            compare(MainStore.selectDeviceId, 0)
            compare(item("settingsPageItem").enabled, true)
            compare(item("disabledOverlay").visible, false)
            compare(item("firmwarePage").visible, true)
            compare(item("inputSignalText").text, "Input signal: no signal")
            AppActions.deviceSignalStatus(0, "1920x1080p @60.00")
            compare(item("inputSignalText").text, "Input signal: 1920x1080p @60.00")
        }

        function test_rowShowsDeviceText() {
            scene.addDevice("ABC123")
            var list = item("deviceListView")
            tryVerify(() => list.currentItem !== null)
            compare(list.currentItem.height, 24)
            var text = scene.find(list.currentItem, "deviceRowText")
            compare(text.text, "Vexon HD+ (22.07.12) [ABC123]")
            compare(text.x, 4)
            compare(text.font.pixelSize, 16)
            compare(text.verticalAlignment, Text.AlignVCenter)
            compare(text.truncated, false)
            compare(String(list.highlightItem.color), "#b0c4de")
        }

        // Four rows bring the scroll bar; a long name ends before it.
        function test_longNameEndsBeforeTheScrollBar() {
            AppActions.enumUsbDevicesReply("4F195300", 0)
            AppActions.createDeviceResult(0, "4F195300", "Vexon HD+ in the control room " +
                                          "behind the second rack of the east studio wing",
                                          "22.07.12", "ABC123")
            for (var id = 1; id < 4; ++id)
                scene.addDevice()
            var list = item("deviceListView")
            var bar = item("deviceListScrollBar")
            tryCompare(bar.contentItem, "opacity", 0.75)
            tryVerify(() => list.itemAtIndex(0) !== null)
            var text = scene.find(list.itemAtIndex(0), "deviceRowText")
            verify(text.truncated)
            verify(text.contentWidth > 0)
            var textEnd = text.mapToItem(list, text.contentWidth, 0).x
            verify(textEnd <= bar.mapToItem(list, 0, 0).x,
                   "text ends at " + textEnd + ", the bar starts at " + bar.mapToItem(list, 0, 0).x)
        }

        // A long name is cut in the middle: its beginning and its "[serial]" end stay
        // in view, with or without the scroll bar beside it.
        function test_longNameKeepsItsSerialInView_data() {
            return [
                { tag: "alone in the list", rows: 1 },
                { tag: "beside the scroll bar", rows: 4 },
            ]
        }

        function test_longNameKeepsItsSerialInView(data) {
            var name = "Vexon HD+ in the control room behind the second rack of the east studio wing"
            AppActions.enumUsbDevicesReply("4F195300", 0)
            AppActions.createDeviceResult(0, "4F195300", name, "22.07.12", "ABC123")
            for (var id = 1; id < data.rows; ++id)
                scene.addDevice()
            var list = item("deviceListView")
            list.forceLayout()
            tryVerify(() => list.itemAtIndex(0) !== null)
            var text = scene.find(list.itemAtIndex(0), "deviceRowText")
            compare(text.text, name + " (22.07.12) [ABC123]")
            verify(text.truncated)
            // The text as the row lays it out, with the row's own font, width and elide mode.
            rowMetrics.font = text.font
            rowMetrics.elide = text.elide
            rowMetrics.elideWidth = text.width
            rowMetrics.text = text.text
            var shown = rowMetrics.elidedText
            verify(shown.length < text.text.length, shown)
            verify(shown.endsWith("[ABC123]"), shown)
            verify(shown.startsWith("Vexon HD+"), shown)
            var cut = shown.indexOf("\u2026")
            verify(cut > 0 && cut < shown.length - "[ABC123]".length, shown)
            // What was worked out here is as wide as what the row shows.
            shownMetrics.font = text.font
            shownMetrics.text = shown
            fuzzyCompare(text.contentWidth, shownMetrics.advanceWidth, 1)
        }

        TextMetrics {
            id: rowMetrics
        }

        TextMetrics {
            id: shownMetrics
        }

        function test_searchClickIgnoredWhileSpinning() {
            var search = item("searchDeviceButton")
            mouseClick(search)
            compare(spy.ofType("enumUsbDevicesQuery").length, 0)
            stopBusyIndicatorWithRow()
            mouseClick(search)
            compare(spy.ofType("enumUsbDevicesQuery").length, 1)
            compare(item("busyIndicator").running, true)
            compare(item("deviceEnumTimer").running, true)
            compare(item("deviceListView").count, 0)
            mouseClick(search)
            compare(spy.ofType("enumUsbDevicesQuery").length, 1)
        }

        // From the update's request until 100 or -1 the button is greyed and a click
        // starts no search; afterwards it works again.
        function test_searchButtonDisabledWhileFirmwareUpdates_data() {
            return [
                { tag: "ends at 100", ending: 100 },
                { tag: "ends at -1", ending: -1 },
            ]
        }

        function test_searchButtonDisabledWhileFirmwareUpdates(data) {
            stopBusyIndicatorWithRow()
            var search = item("searchDeviceButton")
            var idleTint = String(search.iconTint)
            AppActions.updateFirmware(0, "/fw_Tarvell_.img")
            compare(search.enabled, false)
            compare(String(search.iconTint), String(search.colorDisabled))
            verify(String(search.iconTint) !== idleTint)
            spy.clear()
            mouseClick(search)
            compare(spy.ofType("enumUsbDevicesQuery").length, 0)
            compare(item("busyIndicator").running, false)
            compare(item("deviceListView").count, 1)

            AppActions.updateProgress(0, data.ending)
            compare(search.enabled, true)
            mouseClick(search)
            compare(spy.ofType("enumUsbDevicesQuery").length, 1)
            compare(item("busyIndicator").running, true)
            compare(item("deviceListView").count, 0)
        }

        function test_emptiedListSelectsNothing() {
            scene.addDevice()
            tryCompare(item("deviceListView"), "currentIndex", 0)
            spy.clear()
            mouseClick(item("searchDeviceButton"))
            tryCompare(item("deviceListView"), "currentIndex", -1)
            var selections = spy.ofType("selectDevice")
            compare(selections.length, 1)
            compare(selections[0].id, "")
            compare(item("inputSignalText").text, "Input signal: device not selected")
        }

        function test_clickAndArrowKeysMoveSelection() {
            scene.addDevice()
            scene.addDevice()
            scene.addDevice()
            var list = item("deviceListView")
            tryCompare(list, "currentIndex", 0)
            AppActions.deviceSignalStatus(1, "no signal")
            AppActions.deviceSignalStatus(2, "1280x720p @50.00")
            spy.clear()
            mouseClick(list, 20, 24 * 2 + 12)
            compare(list.currentIndex, 2)
            compare(MainStore.selectDeviceId, 2)
            compare(item("inputSignalText").text, "Input signal: 1280x720p @50.00")
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 1)
            compare(spy.ofType("selectDevice").map(m => m.id), [2, 1])
            compare(MainStore.selectDeviceId, 1)
        }

        // A click on a tab or the search button takes the keyboard; a click on a row
        // hands it back to the list, so the arrow keys move the selection again.
        function test_rowClickGivesArrowKeysBackToList() {
            scene.addDevice()
            scene.addDevice()
            scene.addDevice()
            var list = item("deviceListView")
            tryCompare(list, "currentIndex", 0)
            mouseClick(item("tab1"))
            verify(!list.activeFocus, "the tab took the keyboard")
            mouseClick(list, 20, 24 + 12)
            compare(list.currentIndex, 1)
            verify(list.activeFocus)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)
            compare(MainStore.selectDeviceId, 2)
        }

        function test_tabLabelsShownWhole() {
            for (var i = 0; i < 4; ++i) {
                var label = item("tab" + i).contentItem
                compare(label.truncated, false, label.text)
                compare(label.width, 100, label.text)
            }
        }

        function test_tabClickShowsPage() {
            stopBusyIndicatorWithRow()
            mouseClick(item("tab2"))
            compare(spy.ofType("selectPage").map(m => m.index), [2])
            var pages = ["firmwarePage", "settingsPage", "deviceNamePage", "uvcModesPage"]
            for (var i = 0; i < pages.length; ++i) {
                // A page never shown has not been made yet.
                var page = scene.find(view, pages[i])
                compare(page !== null && page.visible, i === 2, pages[i])
                var tab = item("tab" + i)
                compare(String(tab.colorDefault), i === 2 ? "#ffffff" : "#d0d0d0", tab.text)
                compare(tab.visibleUnderLine, i !== 2, tab.text)
            }
            compare(item("tab3").text, "UVC modes")
        }

        function test_recoveryModeAllowsOnlyFirmwareTab() {
            stopBusyIndicatorWithRow()
            AppActions.selectPage(1)
            MainStore.recoveryMode = true
            spy.clear()
            compare(item("recoveryMark").visible, true)
            compare(String(item("recoveryMark").color), "#ff0000")
            compare(item("settingsPage").visible, true)
            for (var i = 1; i < 4; ++i)
                mouseClick(item("tab" + i))
            compare(spy.ofType("selectPage").length, 0)
            compare(item("settingsPage").visible, true)
            // The ignored clicks changed no tab: they still mark the page on show.
            compare([0, 1, 2, 3].map(i => String(item("tab" + i).colorDefault)),
                    ["#d0d0d0", "#ffffff", "#d0d0d0", "#d0d0d0"])
            mouseClick(item("tab0"))
            compare(spy.ofType("selectPage").map(m => m.index), [0])
            compare(item("firmwarePage").visible, true)
        }

        function test_recoveryModeEnablesPagesWithoutDevice() {
            compare(item("settingsPageItem").enabled, false)
            compare(item("recoveryMark").visible, false)
            mouseClick(item("tab0"))
            compare(spy.ofType("selectPage").length, 0)
            MainStore.recoveryMode = true
            compare(item("settingsPageItem").enabled, true)
            compare(item("disabledOverlay").visible, false)
            compare(item("recoveryMark").visible, true)
            mouseClick(item("tab0"))
            compare(spy.ofType("selectPage").map(m => m.index), [0])
        }

        function test_searchEndsRecoveryMode() {
            stopBusyIndicatorWithRow()
            MainStore.recoveryMode = true
            mouseClick(item("searchDeviceButton"))
            compare(MainStore.recoveryMode, false)
            compare(item("recoveryMark").visible, false)
            compare(item("settingsPageItem").enabled, false)
        }

        function test_scrollBarWhenRowsDoNotFit_data() {
            return [
                { tag: "no rows", rows: 0, shown: false },
                { tag: "three rows", rows: 3, shown: false },
                { tag: "four rows", rows: 4, shown: true },
            ]
        }

        // Before its first layout the empty list looks too small for its rows; the bar
        // must not show (and then fade) for that moment.
        function test_noScrollBarWhenCreatedEmpty() {
            var bar = item("deviceListScrollBar")
            compare(bar.contentItem.opacity, 0)
            compare(bar.policy, ScrollBar.AsNeeded)
        }

        function test_scrollBarWhenRowsDoNotFit(data) {
            for (var id = 0; id < data.rows; ++id)
                scene.addDevice()
            var list = item("deviceListView")
            var bar = item("deviceListScrollBar")
            tryCompare(list, "contentHeight", data.rows * 24)
            tryCompare(bar.contentItem, "opacity", data.shown ? 0.75 : 0)
            if (data.shown) {
                list.positionViewAtEnd()
                tryCompare(list, "contentY", 4 * 24 - 88)
                compare(bar.contentItem.opacity, 0.75)
            }
        }

        function test_pressedTabStaysPressedAfterDragOff() {
            stopBusyIndicatorWithRow()
            var tab = item("tab0")
            compare(String(tab.background.color), "#ffffff")
            mousePress(tab, 50, 13)
            compare(String(tab.background.color), "#d0d0d0")
            mouseMove(tab, 50, 200)
            mouseRelease(tab, 50, 200)
            compare(tab.isClicked, true)
            compare(String(tab.background.color), "#d0d0d0")
            mouseClick(tab, 50, 13)
            compare(tab.isClicked, false)
        }

        // Only the first page is made at start; another is made when first shown and
        // then kept, with what the user typed there.
        function test_pagesAreMadeWhenFirstShownAndKept() {
            stopBusyIndicatorWithRow()
            verify(item("firmwarePage").visible)
            for (var name of ["settingsPage", "deviceNamePage", "uvcModesPage"])
                compare(scene.find(view, name), null, name)
            mouseClick(item("tab2"))
            var page = item("deviceNamePage")
            verify(page.visible)
            var field = item("deviceNameTextField")
            field.text = "Studio left"
            mouseClick(item("tab0"))
            verify(!page.visible)
            compare(scene.find(view, "settingsPage"), null)
            mouseClick(item("tab2"))
            compare(item("deviceNamePage"), page)
            verify(page.visible)
            compare(item("deviceNameTextField").text, "Studio left")
        }

        function test_pagesKnowTheirContent() {
            scene.showEveryPage()
            compare(view.enableVersionMsg, true)
            var pages = ["firmwarePage", "settingsPage", "deviceNamePage", "uvcModesPage"]
            for (var i = 0; i < pages.length; ++i)
                compare(item(pages[i]).content, view, pages[i])
        }
    }
}
