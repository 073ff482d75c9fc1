import QtQuick 2.15

// One short line that says what just happened, then fades after a few seconds.
Text {
    id: line
    objectName: "statusLine"

    // Whether the line tells of a refusal; a report that follows does not hide it.
    property bool refusal: false

    function show(message) {
        if (refusal && fadeTimer.running)
            return;
        say(message, false);
    }

    function showRefusal(message) {
        say(message, true);
    }

    function say(message, isRefusal) {
        refusal = isRefusal;
        text = message;
        opacity = 1;
        fadeTimer.restart();
    }

    opacity: 0
    visible: opacity > 0
    color: refusal ? "#b3261e" : "#2d6d9f"
    // A long sentence (a refusal naming a long device name) takes two lines and a
    // smaller size rather than losing words, within the signal line's height.
    font.pixelSize: 12
    // A refusal's reason takes a second line rather than losing its middle.
    minimumPixelSize: 9
    fontSizeMode: Text.Fit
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
