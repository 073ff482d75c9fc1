import QtQuick 2.15
import QtQuick.Controls 2.15

// An entry field of the settings pages: white with a gray frame, text selectable by mouse.
TextField {
    height: 28
    font.pixelSize: 14
    selectByMouse: true

    background: Rectangle {
        color: "white"
        border.width: 2
        border.color: "gray"
    }
}
