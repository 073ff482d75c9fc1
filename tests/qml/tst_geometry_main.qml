import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

// Places and sizes of the main window's elements, read from the live scene.
TestCase {
    id: testCase
    name: "MainGeometry"
    when: windowShown

    SceneHelper {
        id: scene
    }

    MainWindowLoader {
        id: loader
    }

    property var window: null
    property var content: null
    property var page: null

    function initTestCase() {
        compare(loader.windowComponent.status, Component.Ready, loader.windowComponent.errorString())
        scene.resetStore()
        window = loader.windowComponent.createObject(testCase)
        content = loader.contentOf(window)
        verify(content)
        scene.showEveryPage()
        page = scene.find(content, "firmwarePage")
        scene.addDevice()
        AppActions.setImageFilePath(scene.soundImagePath())
        // UPDATE waits for the page's check of the file.
        tryCompare(scene.find(page, "updateButton"), "enabled", true)
    }

    function cleanupTestCase() {
        window.destroy()
        scene.resetStore()
    }

    function rectOf(item, reference) {
        var origin = item.mapToItem(reference, 0, 0)
        return { x: origin.x, y: origin.y, width: item.width, height: item.height }
    }

    function checkRect(item, reference, data) {
        var rect = rectOf(item, reference)
        var fields = ["x", "y", "width", "height"]
        for (var i = 0; i < fields.length; ++i) {
            var field = fields[i]
            if (data[field] !== undefined)
                fuzzyCompare(rect[field], data[field], 0.01, data.tag + " " + field)
        }
    }

    function test_window() {
        compare(window.width, 550)
        compare(window.height, 650)
        checkRect(content, window.contentItem, { tag: "content", x: 10, y: 300, width: 530, height: 340 })
    }

    function test_content_data() {
        return [
            { tag: "header", name: "headerText", x: 0, y: 0, height: 30 },
            { tag: "search button", name: "searchDeviceButton", x: 490, y: -5, width: 40, height: 40 },
            { tag: "busy indicator", name: "busyIndicator", x: 454, y: -3, width: 36, height: 36 },
            { tag: "list frame", name: "listFrame", x: 0, y: 34, width: 530, height: 88 },
            { tag: "device list", name: "deviceListView", x: 0, y: 34, width: 530, height: 88 },
            { tag: "page area", name: "settingsPageItem", x: 0, y: 128, width: 530, height: 182 },
            { tag: "tab row", name: "tabRow", x: 0, y: 128, width: 530, height: 28 },
            { tag: "first tab", name: "tab0", x: 2, y: 130, width: 100, height: 26 },
            { tag: "second tab", name: "tab1", x: 104, y: 130, width: 100, height: 26 },
            { tag: "last tab", name: "tab3", x: 308, y: 130, width: 100, height: 26 },
            { tag: "pages", name: "pageStack", x: 0, y: 156, width: 530, height: 154 },
            { tag: "firmware page", name: "firmwarePage", x: 0, y: 156, width: 530, height: 154 },
            { tag: "settings page", name: "settingsPage", x: 0, y: 156, width: 530, height: 154 },
            { tag: "device name page", name: "deviceNamePage", x: 0, y: 156, width: 530, height: 154 },
            { tag: "UVC modes page", name: "uvcModesPage", x: 0, y: 156, width: 530, height: 154 },
            { tag: "overlay", name: "disabledOverlay", x: 0, y: 128, width: 530, height: 182 },
            { tag: "input signal", name: "inputSignalText", x: 0, y: 310, width: 530, height: 30 },
        ]
    }

    function test_content(data) {
        var item = scene.find(content, data.name)
        verify(item, data.name)
        checkRect(item, content, data)
    }

    function test_recoveryMarkBesideHeader() {
        var header = scene.find(content, "headerText")
        var mark = scene.find(content, "recoveryMark")
        checkRect(mark, content, { tag: "mark", x: header.width + 4, y: 0, height: 30 })
    }

    function test_firmwarePage_data() {
        return [
            { tag: "label", name: "firmwareLabel", x: 10, y: 0, height: 50 },
            { tag: "path field", name: "imgFileTextField", x: 90, y: 11, width: 310, height: 28 },
            { tag: "folder button", name: "imgFileDialogButton", x: 400, y: 5, width: 40, height: 40 },
            { tag: "UPDATE", name: "updateButton", x: 440, y: 11, width: 80, height: 28 },
            { tag: "progress bar", name: "updateProgressBar", x: 10, y: 50, width: 508, height: 24 },
            { tag: "progress tip", name: "updateTipRect", x: 10, y: 80, width: 512, height: 30 },
            { tag: "recovery busy indicator", name: "recoverBusyIndicator", x: 245, y: 57,
                width: 40, height: 40 },
        ]
    }

    function test_firmwarePage(data) {
        var item = scene.find(page, data.name)
        verify(item, data.name)
        checkRect(item, page, data)
    }

    function test_progressBarDrawnWithItsPadding() {
        var bar = scene.find(scene.find(page, "updateProgressBar"), "bar")
        checkRect(bar, page, { tag: "drawn bar", x: 10, y: 50, width: 512, height: 28 })
    }

    function test_warningPopup_data() {
        return [
            // 30 taller than before: it now names the device and the file.
            { tag: "popup", name: "updateTipPopup", x: 0, y: 0, width: 530, height: 190 },
            { tag: "Cancel", name: "cancelButton", x: 330, y: 156, width: 80, height: 28 },
            { tag: "OK", name: "okButton", x: 420, y: 156, width: 80, height: 28 },
        ]
    }

    function test_warningPopup(data) {
        mouseClick(scene.find(page, "updateButton"))
        var popup = scene.find(page, "updateTipPopup")
        verify(popup)
        tryCompare(popup, "opened", true)
        var item = data.name === "updateTipPopup" ? popup.contentItem.parent : scene.find(page, data.name)
        checkRect(item, page, data)
        popup.close()
        tryCompare(popup, "visible", false)
    }
}
