import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

// Combo box over list models with a `name` role. While its list is open a grip strip
// sits on the list's outer edge; clicking the strip closes the list.
ComboBox {
    id: control

    property color checkedColor: enabled ? "white" : "#efefef"
    property color shadowColor: "#aa002060"
    property string fontFamily: "Arial"
    property int fontSize: 14

    readonly property color foregroundColor: enabled ? "black" : "gray"
    readonly property int maxVisibleEntries: 8

    width: 280
    height: 50
    textRole: "name"
    leftPadding: 0
    topPadding: 0
    bottomPadding: 0
    rightPadding: indicator.width + 10
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox

    FocusRing {
        visible: control.visualFocus
    }

    delegate: ItemDelegate {
        width: control.width
        height: control.contentItem.height
        highlighted: control.highlightedIndex === index

        contentItem: Text {
            text: model.name
            color: "black"
            font.family: control.fontFamily
            font.pixelSize: control.fontSize
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            anchors.bottomMargin: 1
            color: highlighted ? "#bfbfbf" : "white"
        }
    }

    indicator: Canvas {
        id: arrow
        objectName: "arrow"
        x: control.width - width - 15
        y: (control.height - height) / 2
        width: 12
        height: 8
        contextType: "2d"

        // The canvas inherits the combo box's enabled state.
        onEnabledChanged: requestPaint()

        Connections {
            target: control
            function onPressedChanged() { arrow.requestPaint() }
        }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = control.foregroundColor
            ctx.fill()
        }
    }

    contentItem: Item {
        Text {
            objectName: "shownText"
            x: 10
            width: parent.width - 10
            height: parent.height
            text: control.displayText
            font.family: control.fontFamily
            font.pixelSize: control.fontSize
            font.weight: Font.Thin
            color: control.foregroundColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    background: Rectangle {
        implicitWidth: 102
        implicitHeight: 41
        color: control.pressed ? Qt.darker(control.checkedColor, 1.2) : control.checkedColor
        border.width: 1
        border.color: control.foregroundColor
        layer.enabled: control.hovered || control.pressed
        layer.effect: DropShadow {
            color: control.checkedColor
            samples: 10
            transparentBorder: true
        }
    }

    popup: Popup {
        y: control.height - 1
        width: control.width
        padding: 1
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

        onOpened: grip.open()
        onClosed: grip.close()

        contentItem: ListView {
            objectName: "entryList"
            clip: true
            implicitHeight: count < control.maxVisibleEntries
                            ? contentHeight : control.maxVisibleEntries * control.contentItem.height
            // Filled only while open, so a closed combo box builds no entries.
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0

            // Shown for as long as the entries do not fit, not only while scrolling.
            ScrollBar.vertical: ScrollBar {
                policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
        }

        background: Rectangle {
            color: "gray"
            layer.enabled: control.hovered || control.pressed
            layer.effect: DropShadow {
                color: control.shadowColor
                verticalOffset: 10
                radius: 8
                samples: 10
            }
        }
    }

    Popup {
        id: grip
        objectName: "grip"
        // The list opens above the box when the window has no room below it; the
        // grip goes on the list's far edge either way, never over the box.
        y: control.popup.y < 0 ? control.popup.y - height : control.popup.y + control.popup.height
        width: control.width
        height: 10
        padding: 0
        closePolicy: Popup.NoAutoClose

        background: Rectangle {
            color: "#2d6d9f"

            Repeater {
                model: [3, 6]

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: modelData
                    width: 15
                    height: 1
                    color: "white"
                }
            }
        }

        contentItem: MouseArea {
            onClicked: control.popup.close()
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
