import QtQuick 2.15
import QtTest 1.15
import "../../qml/stores"

// The root window's F12 shortcut and the window font reaching the content.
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

    function test_recoveryActionIsF12() {
        var action = scene.find(window.contentItem, "recoveryModeAction")
        verify(action)
        compare(String(action.shortcut), "F12")
    }

    function test_textsUseWindowFont() {
        var content = loader.contentOf(window)
        verify(window.fontFamily !== "")
        compare(content.fontFamily, window.fontFamily)
        compare(scene.find(content, "headerText").font.family, window.fontFamily)
        compare(scene.find(content, "firmwareLabel").font.family, window.fontFamily)
    }
}
