import QtQuick 2.15
import QtQuick.Controls 2.15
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

    // What a screen reader hears of each control: its role and a name that says
    // what it is, not its current value.
    function test_screenReaderHearsRoleAndName_data() {
        return [
            { tag: "search button", page: 0, name: "searchDeviceButton",
              role: Accessible.Button, heard: "Search for devices" },
            { tag: "firmware folder button", page: 0, name: "imgFileDialogButton",
              role: Accessible.Button, heard: "Choose firmware file" },
            { tag: "EDID folder button", page: 1, name: "edidFileDialogButton",
              role: Accessible.Button, heard: "Choose EDID file" },
            { tag: "volume slider", page: 1, name: "volumeSlider",
              role: Accessible.Slider, heard: "Volume", value: 35 },
            { tag: "preferred EDID", page: 1, name: "preferredEdidComboBox",
              role: Accessible.ComboBox, heard: "Preferred EDID" },
            { tag: "audio input", page: 1, name: "audioInputComboBox",
              role: Accessible.ComboBox, heard: "Audio input" },
            { tag: "transfer pipe", page: 1, name: "transferPipeComboBox",
              role: Accessible.ComboBox, heard: "Transfer pipe" },
            { tag: "custom resolution check box", page: 3, name: "uvcModesEnableCheckBox",
              role: Accessible.CheckBox, heard: "Custom resolution" },
            { tag: "device name field", page: 2, name: "deviceNameTextField",
              role: Accessible.EditableText, heard: "Device name" },
            { tag: "selected tab", page: 1, name: "tab1",
              role: Accessible.PageTab, heard: "Settings", checked: true },
            { tag: "tab not selected", page: 1, name: "tab3",
              role: Accessible.PageTab, heard: "UVC modes", checked: false },
            { tag: "first device row", page: 0, row: 0, role: Accessible.ListItem,
              heard: "Vexon HD+ (22.07.12) [VXH220]",
              description: "Serial number: SERIAL-0\nHardware ID: 4F195300" },
            { tag: "second device row", page: 0, row: 1, role: Accessible.ListItem,
              heard: "Vexon SDI+ (22.07.12) [VXS310]",
              description: "Serial number: VXS3100001\nHardware ID: 4F195301" }
        ]
    }

    function test_screenReaderHearsRoleAndName(data) {
        AppActions.deviceSerialText(1, "VXS3100001")
        AppActions.deviceAudioVolume(0, 35)
        AppActions.selectPage(data.page)
        var list = scene.find(content, "deviceListView")
        var control = data.row === undefined ? scene.find(content, data.name)
                                             : list.itemAtIndex(data.row)
        verify(control, data.tag)
        var heard = audit.heard(control)
        verify(heard.inTree, data.tag + " is in the accessibility tree")
        compare(heard.name, data.heard)
        if (data.value !== undefined)
            compare(heard.value, data.value)
        if (data.checked !== undefined)
            compare([heard.checkable, heard.checked], [true, data.checked])
        if (data.description !== undefined) {
            compare(heard.description, data.description)
            compare(heard.description, control.ToolTip.text)
        }
        compare(heard.role, data.role)
    }

    // Each tab says whether it is the one selected, and the click moves that; in
    // recovery mode a click on another tab than the first selects nothing, and the
    // tabs still say which page shows.
    function test_tabsSayWhichIsSelected_data() {
        return [0, 1, 2, 3].map(function(index) {
            return { tag: "tab" + index, clicked: index, selected: index }
        }).concat([{ tag: "tab2 in recovery mode", recovery: true, clicked: 2, selected: 0 }])
    }

    function test_tabsSayWhichIsSelected(data) {
        AppActions.selectPage(data.clicked === 0 ? 1 : 0)
        if (data.recovery)
            MainStore.recoveryMode = true
        mouseClick(scene.find(content, "tab" + data.clicked))
        var checked = []
        for (var index = 0; index < 4; ++index)
            checked.push(audit.heard(scene.find(content, "tab" + index)).checked)
        compare(checked, [0, 1, 2, 3].map(index => index === data.selected))
    }

    // The spinner is heard while a search runs, and left out of the tree after it.
    function test_busyIndicatorIsHeardWhileSearching() {
        var busy = scene.find(content, "busyIndicator")
        compare(busy.running, false)
        compare(audit.heard(busy).inTree, false)
        mouseClick(scene.find(content, "searchDeviceButton"))
        compare(spy.ofType("enumUsbDevicesQuery").length, 1)
        compare(busy.running, true)
        var heard = audit.heard(busy)
        compare([heard.inTree, heard.role, heard.name],
                [true, Accessible.Indicator, "Searching for devices"])
        scene.addDevice("VXH220")
        tryCompare(busy, "running", false)
        compare(audit.heard(busy).inTree, false)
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
