import QtQuick 2.15
import QtTest 1.15
import "../../qml/actions"
import "../../qml/stores"

// Closing the program's real window: at once when idle; during a firmware update
// only after the user chose "Close anyway" in a question naming the device.
TestCase {
    id: testCase
    name: "CloseDuringUpdate"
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

    property var window: null

    function init() {
        compare(loader.windowComponent.status, Component.Ready, loader.windowComponent.errorString())
        scene.resetStore()
        window = createTemporaryObject(loader.windowComponent, testCase)
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
        spy.clear()
    }

    function question() {
        return scene.find(window, "closeDuringUpdateQuestion")
    }

    function questionShown() {
        var found = question()
        return found !== null && found.visible
    }

    function exits() {
        return spy.ofType("exitApp").length
    }

    // Starts an update of a listed device and asks the window to close.
    function closeDuringUpdate() {
        var id = scene.addDevice("ABC123")
        AppActions.updateFirmware(id, "/fw/update_Tarvell_.img")
        spy.clear()
        window.close()
        tryCompare(question(), "opened", true)
    }

    function test_idleWindowClosesWithoutQuestion() {
        scene.addDevice()
        window.close()
        compare(exits(), 1)
        compare(questionShown(), false)
    }

    function test_questionNamesTheDeviceAndKeepsRunningByDefault() {
        closeDuringUpdate()
        compare(exits(), 0)
        verify(window.visible)
        compare(scene.find(question(), "questionLine0").text, "Vexon HD+ (22.07.12) [ABC123]")
        compare(scene.find(question(), "questionLine1").text,
                "A firmware update is running. Closing now can leave the device unusable.")
        for (var line = 0; line < 2; ++line) {
            var text = scene.find(question(), "questionLine" + line)
            verify(text.contentWidth <= text.width, text.text + " fits")
        }
        verify(scene.find(question(), "keepRunningButton").activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(question(), "visible", false)
        compare(exits(), 0)
    }

    function test_onlyCloseAnywayCloses_data() {
        return [
            { tag: "Keep running", answer: "keepRunningButton", exits: 0 },
            { tag: "Escape", answer: "escape", exits: 0 },
            { tag: "Close anyway", answer: "closeAnywayButton", exits: 1 },
        ]
    }

    function test_onlyCloseAnywayCloses(data) {
        closeDuringUpdate()
        if (data.answer === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(scene.find(question(), data.answer))
        tryCompare(question(), "visible", false)
        compare(exits(), data.exits)
        compare(spy.ofType("enumUsbDevicesQuery").length, 0)
    }

    function test_questionEndsWithTheUpdate_data() {
        return [
            { tag: "done", ending: 100 },
            { tag: "failed", ending: -1 },
        ]
    }

    function test_questionEndsWithTheUpdate(data) {
        closeDuringUpdate()
        keyClick(Qt.Key_Escape)
        tryCompare(question(), "visible", false)
        AppActions.updateProgress(0, data.ending)
        // A failure is told in a modal message, which holds off closing until read.
        var failure = scene.find(window, "firmwareFailedMsg")
        compare(failure !== null && failure.visible, data.ending === -1)
        if (failure)
            failure.close()
        window.requestActivate()
        window.close()
        compare(exits(), 1)
        compare(questionShown(), false)
    }

    function test_recoveryAsksToo() {
        AppActions.recoverFirmware("/fw/recovery.img")
        window.close()
        tryCompare(question(), "opened", true)
        compare(scene.find(question(), "questionLine0").text, "The device under recovery")
        compare(exits(), 0)
        keyClick(Qt.Key_Escape)
        tryCompare(question(), "visible", false)
    }
}
