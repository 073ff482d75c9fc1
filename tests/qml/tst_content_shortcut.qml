import QtQuick 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

// The content in the program's real window: the F12 shortcut, the window font on
// every page, and the combo box lists, which open upward here.
TestCase {
    id: testCase
    name: "ContentInWindow"
    when: windowShown

    SceneHelper {
        id: scene
    }

    MainWindowLoader {
        id: loader
    }

    property var window: null

    function init() {
        compare(loader.windowComponent.status, Component.Ready, loader.windowComponent.errorString())
        scene.resetStore()
        window = createTemporaryObject(loader.windowComponent, testCase)
        scene.showEveryPage()
        window.requestActivate()
        tryCompare(window, "active", true)
        // Keys reach the new window only once it has shown a frame.
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        MainStore.recoveryMode = false
    }

    SignalSpy {
        id: triggers
        signalName: "triggered"
    }

    function test_f12TogglesRecoveryModeOnlyOnWindows() {
        triggers.target = scene.find(window.contentItem, "recoveryModeAction")
        triggers.clear()
        var togglesHere = Qt.platform.os === "windows" || Qt.platform.os === "winrt"
        keyClick(Qt.Key_F12)
        compare(triggers.count, 1)
        compare(MainStore.recoveryMode, togglesHere)
        keyClick(Qt.Key_F12)
        compare(triggers.count, 2)
        compare(MainStore.recoveryMode, false)
    }

    // The shortcut only calls this on Windows; what it does is the same everywhere.
    function test_recoveryModeToggle() {
        window.toggleRecoveryMode()
        compare(MainStore.recoveryMode, true)
        verify(scene.find(loader.contentOf(window), "recoveryMark").visible)
        window.toggleRecoveryMode()
        compare(MainStore.recoveryMode, false)
    }

    function test_recoveryActionIsF12() {
        var action = scene.find(window.contentItem, "recoveryModeAction")
        verify(action)
        compare(String(action.shortcut), "F12")
    }

    function test_textsUseWindowFont_data() {
        return ["headerText", "recoveryMark", "inputSignalText", "firmwareLabel", "imgFileTextField",
                "preferredEdidLabel", "audioInputLabel", "volumeLabel", "volumeValueText",
                "transferPipeLabel", "deviceNameLabel", "deviceNameTextField",
                "customResolutionLabel", "outputWidthLabel", "outputHeightLabel",
                "outputFrameRateLabel", "uvcModesWidthTextField", "uvcModesHeightTextField",
                "tab0", "tab3"].map(name => ({ tag: name }))
    }

    function test_textsUseWindowFont(data) {
        // Differs from the default font, so a text left on the default is caught.
        compare(window.fontFamily, "Open Sans")
        verify(Qt.application.font.family !== window.fontFamily)
        var element = scene.find(loader.contentOf(window), data.tag)
        verify(element, data.tag)
        compare(element.font.family, window.fontFamily)
    }

    function test_comboBoxesUseWindowFont_data() {
        return ["preferredEdidComboBox", "audioInputComboBox", "transferPipeComboBox",
                "uvcModesFrameRateComboBox"].map(name => ({ tag: name }))
    }

    function test_comboBoxesUseWindowFont(data) {
        compare(scene.find(loader.contentOf(window), data.tag).fontFamily, window.fontFamily)
    }

    // The warning is made when first asked for, apart from the page it belongs to.
    function test_updateWarningUsesWindowFont() {
        scene.addDevice()
        AppActions.setImageFilePath(scene.soundImagePath())
        var content = loader.contentOf(window)
        // UPDATE waits for the page's check of the file.
        tryCompare(scene.find(content, "updateButton"), "enabled", true)
        mouseClick(scene.find(content, "updateButton"))
        var popup = scene.find(content, "updateTipPopup")
        verify(popup)
        tryCompare(popup, "opened", true)
        var texts = [scene.find(content, "okButton"), scene.find(content, "cancelButton")]
        var column = popup.contentItem.children[0]
        for (var i = 0; i < column.children.length; ++i) {
            if (column.children[i].text !== undefined)
                texts.push(column.children[i])
        }
        compare(texts.length, 7)
        for (var k = 0; k < texts.length; ++k)
            compare(texts[k].font.family, window.fontFamily, texts[k].text)
        popup.close()
        tryCompare(popup, "visible", false)
    }

    function gripOf(combo) {
        for (var i = 0; i < combo.data.length; ++i) {
            if (combo.data[i].objectName === "grip")
                return combo.data[i]
        }
        return null
    }

    // Near the window's bottom there is no room below the boxes: each list opens
    // above its box, and the grip goes on top of the list, leaving the box free.
    function test_gripOnTheOuterEdgeOfAnUpwardList_data() {
        return [
            { tag: "preferred EDID", page: 1, name: "preferredEdidComboBox" },
            { tag: "audio input", page: 1, name: "audioInputComboBox" },
            { tag: "transfer pipe", page: 1, name: "transferPipeComboBox" },
            { tag: "output frame rate", page: 3, name: "uvcModesFrameRateComboBox" }
        ]
    }

    function test_gripOnTheOuterEdgeOfAnUpwardList(data) {
        var id = scene.addDevice()
        // The frame rate box is enabled only with the fixed resolution on.
        AppActions.fixedSingleCustomizedResolution(id, true, 1920, 1080, 60)
        AppActions.selectPage(data.page)
        var combo = scene.find(loader.contentOf(window), data.name)
        var grip = gripOf(combo)
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        tryCompare(grip, "opened", true)

        var box = combo.mapToItem(null, 0, 0)
        var list = combo.popup.background.mapToItem(null, 0, 0)
        var strip = grip.background.mapToItem(null, 0, 0)
        verify(list.y + combo.popup.height <= box.y + 1, "the list opened above the box")
        compare(strip.y + grip.height, list.y)
        compare(strip.x, box.x)
        compare(grip.width, combo.width)
        // The box and its current value stay in sight.
        verify(strip.y + grip.height <= box.y)

        mouseClick(grip.contentItem)
        tryCompare(combo.popup, "visible", false)
        tryCompare(grip, "visible", false)
    }
}
