import QtQuick 2.15
import QtQuick.Controls 2.15

// Asked when the window is closed while a firmware update runs: ending the
// program would cut the update. "Keep running" is the default, and Escape or a
// press outside choose it too; only "Close anyway" closes.
Popup {
    id: question
    objectName: "closeDuringUpdateQuestion"

    property string fontFamily: Qt.application.font.family
    // The row text of the device being updated, or what stands for it.
    property string deviceName: ""

    signal closeAnyway()

    // Centred on the item it is shown over.
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 530
    height: 160
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: keepRunningButton.forceActiveFocus()

    background: Rectangle {
        color: "#e6e6e8"
        border.width: 3
        border.color: "red"
    }

    contentItem: Item {
        Column {
            anchors.fill: parent
            anchors.topMargin: 20
            anchors.leftMargin: 10
            anchors.rightMargin: 10

            Repeater {
                model: [question.deviceName,
                    "A firmware update is running. Closing now can leave the device unusable."]

                Text {
                    objectName: "questionLine" + index
                    width: parent.width
                    height: 30
                    text: modelData
                    color: "red"
                    font.family: question.fontFamily
                    font.pixelSize: 14
                    font.bold: index === 0
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }

        PopupButton {
            objectName: "closeAnywayButton"
            x: 300
            y: 100
            width: 110
            text: "Close anyway"
            font.family: question.fontFamily
            onClicked: {
                question.close()
                question.closeAnyway()
            }
        }

        PopupButton {
            id: keepRunningButton
            objectName: "keepRunningButton"
            x: 420
            y: 100
            width: 100
            text: "Keep running"
            font.family: question.fontFamily
            onClicked: question.close()
        }
    }
}
