import QtQuick 2.15

// Marks the control that has the keyboard. It is drawn over the control's own edge,
// so showing it moves nothing.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: "#2d6d9f"
    radius: 2
    z: 1
}
