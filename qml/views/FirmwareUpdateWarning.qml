import QtQuick 2.15
import QtQuick.Controls 2.15
import "component"

// The warning shown before a firmware update starts: OK confirms it; Cancel,
// Escape or a press outside close it and nothing starts.
Popup {
    id: warning
    objectName: "updateTipPopup"

    property string fontFamily: Qt.application.font.family

    // OK was clicked; the popup closes itself afterwards.
    signal confirmed()

    x: 0
    y: 0
    width: 530
    height: 160
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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
            anchors.bottomMargin: 10

            Repeater {
                model: ["- Please do NOT use the grabber as a video source during firmware update.",
                    "- Please CHECK if firmware file is correct before firmware update."]

                Text {
                    width: parent.width
                    height: 30
                    text: modelData
                    color: "red"
                    font.family: warning.fontFamily
                    font.pixelSize: 14
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        CustomTextButton {
            objectName: "cancelButton"
            x: 330
            y: 100
            width: 80
            height: 28
            text: "Cancel"
            font.family: warning.fontFamily
            font.pixelSize: 14
            font.bold: true
            bkBorderWidth: 1
            bkRadius: 4
            onPressedChanged: isClicked = true
            onReleased: isClicked = false
            onClicked: warning.close()
        }

        CustomTextButton {
            objectName: "okButton"
            x: 420
            y: 100
            width: 80
            height: 28
            text: "OK"
            font.family: warning.fontFamily
            font.pixelSize: 14
            font.bold: true
            bkBorderWidth: 1
            bkRadius: 4
            onPressedChanged: isClicked = true
            onReleased: isClicked = false
            onClicked: {
                warning.confirmed()
                warning.close()
            }
        }
    }
}
