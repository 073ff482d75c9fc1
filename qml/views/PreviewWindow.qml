import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
import Vexon.Preview 1.0
import "../actions"
import "../stores"

// The live preview of one device: its picture, the levels of both audio
// channels, the signal text and the frame rate measured as frames arrive.
Window {
    id: window

    property var deviceId
    // The device's serial text: a search lists it again under another id.
    property string serialText
    // Found again by the search running now.
    property bool relisted: true
    readonly property int row: MainStore.deviceNameModel.count >= 0 ? MainStore.rowOfDevice(deviceId) : -1
    readonly property var device: row === -1 ? null : MainStore.deviceNameModel.get(row)
    readonly property bool hasSignal: device !== null && device.signalStatus !== "no signal"
    readonly property string fontFamily: Qt.application.font.family

    title: "Preview — " + (device ? device.name + " " + device.serialText : "")
    width: 640 + meters.width
    height: 360 + statusLine.height
    minimumWidth: 160 + meters.width
    minimumHeight: 90 + statusLine.height
    color: "black"
    visible: true

    DevicePreview {
        id: preview
        objectName: "devicePreview"
    }

    Component.onCompleted: AppActions.watchPreview(deviceId, preview.watch)

    function watch(id) {
        deviceId = id
        AppActions.watchPreview(id, preview.watch)
    }

    Item {
        id: pictureArea
        objectName: "pictureArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.right: meters.left
        anchors.bottom: statusLine.top
        Accessible.role: Accessible.Graphic
        Accessible.name: "Picture of " + (window.device ? window.device.name : "the device")
        Accessible.description: window.hasSignal ? "" : noSignalText.text

        VideoOutput {
            objectName: "videoOutput"
            anchors.fill: parent
            source: preview
            fillMode: VideoOutput.PreserveAspectFit
            visible: window.hasSignal
        }

        Text {
            id: noSignalText
            objectName: "noSignalText"
            anchors.centerIn: parent
            text: "No signal"
            color: "white"
            font.family: window.fontFamily
            font.pixelSize: 24
            visible: !window.hasSignal
        }
    }

    Row {
        id: meters
        objectName: "meters"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: statusLine.top
        padding: 4
        spacing: 4

        LevelMeter {
            objectName: "leftMeter"
            height: meters.height - 2 * meters.padding
            label: "L"
            Accessible.name: "Left channel level"
            fontFamily: window.fontFamily
            level: window.hasSignal ? preview.leftLevel : 0
        }

        LevelMeter {
            objectName: "rightMeter"
            height: meters.height - 2 * meters.padding
            label: "R"
            Accessible.name: "Right channel level"
            fontFamily: window.fontFamily
            level: window.hasSignal ? preview.rightLevel : 0
        }
    }

    Rectangle {
        id: statusLine
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 24
        color: "#efefef"

        // In a narrow window the signal text gives way to the frame rate.
        Text {
            objectName: "signalText"
            x: 4
            width: frameRateText.x - x - 8
            height: parent.height
            text: "Input signal: " + (window.device ? window.device.signalStatus : "no signal")
            font.family: window.fontFamily
            font.pixelSize: 14
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: frameRateText
            objectName: "frameRateText"
            anchors.right: parent.right
            anchors.rightMargin: 4
            height: parent.height
            text: window.hasSignal && preview.frameRate !== "" ? preview.frameRate + " fps" : ""
            font.family: window.fontFamily
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: "Frame rate"
            Accessible.description: text !== "" ? text : "not measured"
        }
    }
}
