import QtQuick 2.15
import QtQuick.Controls 2.15
import "actions"
import "stores"
import "views"

// The root window: the logo over the main content, at a fixed size.
ApplicationWindow {
    id: mainWindow

    property string fontFamily: openSansFont.name

    // Start-up asks for the action creator by this name and hands it to the engine.
    function getAppActionsSingleton() {
        return AppActions
    }

    function toggleRecoveryMode() {
        MainStore.recoveryMode = !MainStore.recoveryMode
    }

    width: 550
    height: 650
    minimumWidth: 550
    maximumWidth: 550
    minimumHeight: 650
    maximumHeight: 650
    visible: true
    title: "Tarvell Vexon+ configuration tool"
    color: "#efefef"

    // The engine releases the devices and ends the program; the window stays
    // until then. Ending it during a firmware update would cut the update, so
    // that needs the user's word first.
    onClosing: {
        close.accepted = false
        if (MainStore.firmwareUpdateRunning)
            closeQuestion.open()
        else
            AppActions.exitApp()
    }

    FontLoader {
        id: openSansFont
        source: "qrc:/desktop/fonts/OpenSans/OpenSans-Regular.ttf"
    }

    Item {
        anchors.fill: parent
        anchors.margins: 10

        Action {
            objectName: "recoveryModeAction"
            shortcut: "F12"
            // Recovery needs the boot loader driver tools, which exist only on Windows.
            onTriggered: {
                if (Qt.platform.os === "windows" || Qt.platform.os === "winrt")
                    mainWindow.toggleRecoveryMode()
            }
        }

        Image {
            id: logoRect
            objectName: "logoRect"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 270
            source: "qrc:/desktop/images/logo.png"
            fillMode: Image.PreserveAspectFit
        }

        PreviewWindows {
            objectName: "previewWindows"
        }

        Content {
            objectName: "content"
            anchors.top: logoRect.bottom
            anchors.topMargin: 20
            anchors.left: logoRect.left
            anchors.right: logoRect.right
            anchors.bottom: parent.bottom
        }
    }

    OnDemandDialog {
        id: closeQuestion
        source: "views/CloseDuringUpdateQuestion.qml"
        onLoaded: {
            item.parent = mainWindow.contentItem
            item.fontFamily = Qt.binding(function () {
                return mainWindow.fontFamily
            })
            item.deviceName = Qt.binding(function () {
                return MainStore.updatingDeviceName !== "" ? MainStore.updatingDeviceName
                                                           : "The device under recovery"
            })
            item.closeAnyway.connect(AppActions.exitApp)
        }
    }
}
