import QtQuick 2.15

// The text of a flat text button or page tab, centred, cut short only when it does
// not fit.
Text {
    color: "black"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
