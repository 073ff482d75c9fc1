import QtQuick 2.15

// One short line that says what just happened, then fades after a few seconds.
Text {
    id: line
    objectName: "statusLine"

    function show(message) {
        text = message;
        opacity = 1;
        fadeTimer.restart();
    }

    opacity: 0
    visible: opacity > 0
    color: "#2d6d9f"
    font.pixelSize: 12
    // A refusal's reason takes a second line rather than losing its middle.
    wrapMode: Text.Wrap
    maximumLineCount: 2
    lineHeight: 0.9
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignRight
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Behavior on opacity {
        NumberAnimation { duration: 400 }
    }

    Timer {
        id: fadeTimer
        objectName: "statusLineFadeTimer"
        interval: 4000
        onTriggered: line.opacity = 0
    }
}
