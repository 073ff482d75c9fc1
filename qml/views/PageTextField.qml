import QtQuick 2.15
import QtQuick.Controls 2.15

// An entry field of the settings pages: white with a gray frame, text selectable by mouse.
// The frame takes the focus colour while the field has the keyboard.
TextField {
    id: field

    height: 28
    font.pixelSize: 14
    selectByMouse: true
    Accessible.role: Accessible.EditableText

    background: Rectangle {
        color: "white"
        border.width: 2
        border.color: field.activeFocus ? "#2d6d9f" : "gray"
    }
}
