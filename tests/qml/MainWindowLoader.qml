import QtQuick 2.15
import QtQuick.Window 2.15

// Loads the program's root window from the sources and finds its main content.
QtObject {
    readonly property Component windowComponent: Qt.createComponent("../../qml/main.qml")

    function contentOf(window) {
        var frame = window.contentItem.children[0]
        for (var i = 0; i < frame.children.length; ++i) {
            if (frame.children[i].enableVersionMsg !== undefined)
                return frame.children[i]
        }
        return null
    }
}
