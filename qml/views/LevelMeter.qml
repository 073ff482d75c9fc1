import QtQuick 2.15
import "LevelScale.js" as LevelScale

// A vertical level meter for one audio channel, from -90 dB at the bottom to
// 0 dB at the top, with a peak mark that holds the highest level for a while.
Item {
    id: meter

    // 0..100 as the device reports it.
    property int level: 0
    property string label: ""
    property string fontFamily: Qt.application.font.family
    readonly property real decibels: LevelScale.decibels(level)
    property int peakLevel: 0

    width: 32
    // The users name the channel; the level is read out in dB.
    Accessible.role: Accessible.Indicator
    Accessible.description: valueText.text + " dB"

    onLevelChanged: {
        if (level >= peakLevel) {
            peakLevel = level
            peakHold.restart()
        }
    }

    // After the hold the mark falls back to the current level.
    Timer {
        id: peakHold
        interval: 1500
        onTriggered: meter.peakLevel = meter.level
    }

    Text {
        id: labelText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        text: meter.label
        color: "white"
        font.family: meter.fontFamily
        font.pixelSize: 12
    }

    Rectangle {
        id: track
        anchors.top: labelText.bottom
        anchors.topMargin: 2
        anchors.bottom: valueText.top
        anchors.bottomMargin: 2
        anchors.horizontalCenter: parent.horizontalCenter
        width: 12
        color: "#303030"

        Rectangle {
            objectName: "bar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height * meter.level / 100
            color: meter.decibels > -6 ? "#e04040" : meter.decibels > -20 ? "#e0c040" : "#40c040"
        }

        Rectangle {
            objectName: "peakMark"
            width: parent.width
            height: 2
            y: parent.height * (1 - meter.peakLevel / 100) - height / 2
            color: "white"
            visible: meter.peakLevel > 0
        }
    }

    Text {
        id: valueText
        objectName: "valueText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        text: LevelScale.text(meter.level)
        color: "white"
        font.family: meter.fontFamily
        font.pixelSize: 10
    }
}
