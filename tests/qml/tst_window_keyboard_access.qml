import QtQuick 2.15
import QtTest 1.15
import Vexon.Testing 1.0
import "../../qml/actions"
import "../../qml/stores"

// The program's real window used without a mouse, and as a screen reader sees it.
TestCase {
    id: testCase
    name: "WindowForEveryone"
    when: windowShown

    SceneHelper {
        id: scene
    }

    MainWindowLoader {
        id: loader
    }

    ActionSpy {
        id: spy
    }

    AccessibilityAudit {
        id: audit
    }

    property var window: null
    property var content: null

    function init() {
        compare(loader.windowComponent.status, Component.Ready, loader.windowComponent.errorString())
        scene.resetStore()
        window = createTemporaryObject(loader.windowComponent, testCase)
        content = loader.contentOf(window)
        scene.showEveryPage()
        scene.addDevice("VXH220")
        AppActions.enumUsbDevicesReply("4F195301", 1)
        AppActions.createDeviceResult(1, "4F195301", "Vexon SDI+", "22.07.12", "VXS310")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
        spy.clear()
    }

    // Tabs until the item named `name`, or an item inside it (the list hands the
    // keyboard to its current row), has the keyboard; fails after two full rounds.
    function tabTo(name) {
        var target = scene.find(content, name)
        verify(target, name)
        for (var step = 0; step < 40; ++step) {
            if (target.activeFocus)
                return
            keyClick(Qt.Key_Tab)
        }
        fail("Tab never reaches " + name + ", last " + window.activeFocusItem)
    }

    function test_everyPageIsNamedForScreenReaders_data() {
        return [{ tag: "Firmware", page: 0 }, { tag: "Settings", page: 1 },
                { tag: "Device name", page: 2 }, { tag: "UVC modes", page: 3 }]
    }

    function test_everyPageIsNamedForScreenReaders(data) {
        AppActions.selectPage(data.page)
        waitForRendering(window.contentItem)
        compare(audit.problems(window), [])
    }

    // An unnamed icon button must be reported, or the walk above proves nothing.
    function test_theWalkFindsAnUnnamedButton() {
        AppActions.selectPage(1)
        var search = scene.find(content, "searchDeviceButton")
        search.Accessible.name = ""
        var problems = audit.problems(window)
        search.Accessible.name = "Search for devices"
        compare(problems.length, 1)
        verify(problems[0].indexOf("searchDeviceButton") !== -1, problems[0])
    }

    function test_keyboardOnlyJourney() {
        var list = scene.find(content, "deviceListView")
        list.focus = false
        window.contentItem.forceActiveFocus()
        tabTo("deviceListView")
        keyClick(Qt.Key_Down)
        compare(MainStore.selectDeviceId, 1)
        keyClick(Qt.Key_Home)
        compare(MainStore.selectDeviceId, 0)
        keyClick(Qt.Key_End)
        compare(MainStore.selectDeviceId, 1)

        tabTo("tab1")
        keyClick(Qt.Key_Return)
        verify(MainStore.settingsPagesModel.get(1).visiblePage)
        tabTo("transferPipeComboBox")
        keyClick(Qt.Key_Down)
        compare(spy.ofType("setTransferPipe"), [{ "id": 1, "index": 1 }])

        tabTo("volumeImage")
        AppActions.deviceAudioVolume(1, 35)
        keyClick(Qt.Key_Space)
        compare(MainStore.selectedDevice.volume, 0)

        tabTo("deviceListView")
        keyClick(Qt.Key_Return)
        compare(spy.ofType("openPreview"), [{ "id": 1 }])
    }

    // The ring marks the control with the keyboard and moves nothing.
    function test_focusIsVisibleAndMovesNothing_data() {
        return [{ tag: "combo box", name: "audioInputComboBox", page: 1 },
                { tag: "slider", name: "volumeSlider", page: 1 },
                { tag: "icon button", name: "edidFileDialogButton", page: 1 },
                { tag: "tab", name: "tab2", page: 1 },
                { tag: "device list", name: "listFrame", focusName: "deviceListView", page: 1 },
                { tag: "check box", name: "uvcModesEnableCheckBox", page: 3 }]
    }

    function test_focusIsVisibleAndMovesNothing(data) {
        AppActions.selectPage(data.page)
        var control = scene.find(content, data.name)
        var ring = scene.find(control, "focusRing")
        verify(ring)
        var before = control.mapToItem(window.contentItem, 0, 0)
        var size = [control.width, control.height]
        scene.find(content, "deviceListView").focus = false
        window.contentItem.forceActiveFocus()
        verify(!ring.visible)
        tabTo(data.focusName || data.name)
        verify(ring.visible)
        var after = control.mapToItem(window.contentItem, 0, 0)
        compare([after.x, after.y, control.width, control.height], [before.x, before.y].concat(size))
        compare([ring.width, ring.height], size)
        verify(ring.border.width > 0 && ring.z > 0)
    }

    // Text fields show the keyboard by their frame, the firmware file field too.
    function test_textFieldsShowTheKeyboardByTheirFrame_data() {
        return [{ tag: "firmware file", name: "imgFileTextField", page: 0 },
                { tag: "device name", name: "deviceNameTextField", page: 2 }]
    }

    function test_textFieldsShowTheKeyboardByTheirFrame(data) {
        AppActions.selectPage(data.page)
        var field = scene.find(content, data.name)
        verify(field)
        scene.find(content, "deviceListView").focus = false
        window.contentItem.forceActiveFocus()
        var idle = String(field.background.border.color)
        tabTo(data.name)
        verify(field.activeFocus)
        verify(String(field.background.border.color) !== idle)
    }
}
