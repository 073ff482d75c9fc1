import QtQuick 2.15
import QtQuick.Templates 2.15 as T

// Laid over a custom button: the focus ring while the keyboard is on it, and the
// pointing-hand cursor over it. It takes no clicks.
Item {
    property T.AbstractButton button: null

    anchors.fill: parent
    z: 1

    FocusRing {
        visible: button !== null && button.visualFocus
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
