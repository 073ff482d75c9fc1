import QtQuick 2.15
import QtQuick.Controls 2.15

// The warning shown before a firmware update starts: it names the device and the
// file. OK confirms it; Cancel (the default choice), Escape or a press outside
// close it and nothing starts.
Popup {
    id: warning
    objectName: "updateTipPopup"

    property string fontFamily: Qt.application.font.family
    // The device's row text, or what stands for the device under recovery.
    property string deviceName: ""
    property string fileName: ""
    // False for a file whose content the program cannot check.
    property bool contentChecked: true

    // OK was clicked; the popup closes itself afterwards.
    signal confirmed()

    x: 0
    y: 0
    width: 530
    // 30 more than the page leaves: the lines naming device and file need the room,
    // and the window still holds the whole popup.
    height: 190
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: cancelButton.forceActiveFocus()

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

                WarningLine {
                    height: 30
                    text: modelData
                }
            }

            WarningLine {
                objectName: "warningDeviceLine"
                text: "- Device: " + warning.deviceName
            }

            WarningLine {
                objectName: "warningFileLine"
                text: "- File: " + warning.fileName
                elide: Text.ElideMiddle
            }

            WarningLine {
                objectName: "warningConnectedLine"
                text: "- Keep the device connected and powered until the update is done."
            }
        }

        WarningLine {
            objectName: "warningUncheckedLine"
            x: 10
            y: 156
            width: 310
            height: 28
            text: "This kind of file cannot be checked."
            font.bold: true
            visible: !warning.contentChecked
        }

        PopupButton {
            id: cancelButton
            objectName: "cancelButton"
            x: 330
            y: 156
            text: "Cancel"
            font.family: warning.fontFamily
            onClicked: warning.close()
        }

        PopupButton {
            objectName: "okButton"
            x: 420
            y: 156
            text: "OK"
            font.family: warning.fontFamily
            onClicked: {
                warning.confirmed()
                warning.close()
            }
        }
    }

    component WarningLine: Text {
        width: parent ? parent.width : 0
        height: 24
        color: "red"
        font.family: warning.fontFamily
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
