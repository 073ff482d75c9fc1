import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15

// A window with a video picture of the preview's size and nothing else.
Window {
    width: 640
    height: 360
    visible: true
    title: "Bare video window"
    color: "black"

    VideoOutput {
        anchors.fill: parent
        source: frameSource
        fillMode: VideoOutput.PreserveAspectFit
    }
}
