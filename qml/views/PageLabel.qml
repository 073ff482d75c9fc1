import QtQuick 2.15

// A label of the settings pages: left column, one 50 high row, text centred vertically.
Text {
    x: 10
    height: 50
    font.pixelSize: 16
    verticalAlignment: Text.AlignVCenter
}
