import QtQuick 2.15
import "../actions"
import "../stores"
import "component"
import Vexon.Rules 1.0

// Preferred EDID, audio input, volume and transfer pipe of the selected device. The
// controls show the values read when the device was opened; only a user's pick
// sends an action, a change that comes through a binding sends nothing.
Rectangle {
    id: page
    objectName: "settingsPage"

    property Item content
    readonly property string fontFamily: content ? content.fontFamily : Qt.application.font.family
    readonly property var device: MainStore.selectedDevice
    readonly property bool edidSelectable: device !== null && DeviceRules.offersPreferredEdid(device.hwID)
    readonly property real comboBoxX: audioInputLabel.x + audioInputLabel.width + 50

    width: 530
    height: 154
    color: "white"

    PageLabel {
        id: preferredEdidLabel
        objectName: "preferredEdidLabel"
        y: 0
        text: "Preferred EDID"
        font.family: page.fontFamily
    }

    PageLabel {
        id: audioInputLabel
        objectName: "audioInputLabel"
        y: 35
        text: "Audio input"
        font.family: page.fontFamily
    }

    PageLabel {
        id: volumeLabel
        objectName: "volumeLabel"
        y: 70
        text: "Volume"
        font.family: page.fontFamily
    }

    PageLabel {
        id: transferPipeLabel
        objectName: "transferPipeLabel"
        y: 105
        text: "Transfer pipe"
        font.family: page.fontFamily
    }

    CustomComboBox {
        id: preferredEdidComboBox
        objectName: "preferredEdidComboBox"
        x: page.comboBoxX
        anchors.verticalCenter: preferredEdidLabel.verticalCenter
        width: 200
        height: 28
        fontFamily: page.fontFamily
        model: MainStore.preferredEdidModel
        Accessible.name: preferredEdidLabel.text
        currentIndex: page.device ? page.device.preferredEdid : 0
        enabled: page.edidSelectable
        // "Custom" waits for a file from the folder button.
        onActivated: {
            if (index !== 0)
                AppActions.setPreferredEdid(MainStore.selectDeviceId, index, "")
        }
    }

    CustomButton {
        id: edidFileDialogButton
        objectName: "edidFileDialogButton"
        anchors.left: preferredEdidComboBox.right
        anchors.leftMargin: 10
        anchors.verticalCenter: preferredEdidLabel.verticalCenter
        width: 40
        height: 40
        imageUrl: "qrc:/desktop/images/folder.png"
        Accessible.name: "Choose EDID file"
        enabled: page.edidSelectable
        visible: enabled && preferredEdidComboBox.currentIndex === 0
        onClicked: edidFileDialog.open()
    }

    OnDemandDialog {
        id: edidFileDialog
        source: "EdidFileDialog.qml"
        onLoaded: {
            item.refused.connect(function (reason) {
                if (page.content)
                    page.content.showStatus("EDID file not sent. " + reason)
            })
            item.warned.connect(function (warning) {
                if (page.content)
                    page.content.showStatus("EDID file sent. " + warning)
            })
        }
    }

    CustomComboBox {
        id: audioInputComboBox
        objectName: "audioInputComboBox"
        x: page.comboBoxX
        anchors.verticalCenter: audioInputLabel.verticalCenter
        width: 200
        height: 28
        fontFamily: page.fontFamily
        model: MainStore.audioInputsOf(page.device)
        currentIndex: page.device ? page.device.audioInput : 0
        Accessible.name: audioInputLabel.text
        onActivated: DeviceRules.requestAudioInput(AppActions, MainStore.selectDeviceId, index,
                                                   volumeSlider.value)
    }

    Item {
        id: volumeStrip
        objectName: "volumeStrip"
        anchors.left: volumeLabel.right
        anchors.leftMargin: 80
        anchors.right: parent.right
        y: volumeLabel.y
        height: 50

        Image {
            id: volumeImage
            objectName: "volumeImage"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: volumeSlider.value === 0
                    ? "qrc:/desktop/images/mute-volume.png"
                    : volumeSlider.value > 49 ? "qrc:/desktop/images/high-volume.png"
                                              : "qrc:/desktop/images/low-volume.png"

            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Mute or restore the volume"
            Accessible.onPressAction: toggleMute()
            Keys.onSpacePressed: toggleMute()

            // The store mutes or restores the row; the slider follows it.
            function toggleMute() {
                AppActions.volumeSliderReleased()
                pendingVolumeWrite.request(MainStore.selectDeviceId, volumeSlider.value)
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onReleased: volumeImage.toggleMute()
            }

            FocusRing {
                anchors.margins: -2
                visible: volumeImage.activeFocus
            }
        }

        CustomSlider {
            id: volumeSlider
            objectName: "volumeSlider"
            anchors.left: volumeImage.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 300
            height: 20
            bgColor: "gray"
            checkedColor: "#2d6d9f"
            handleColor: "transparent"
            value: page.device ? page.device.volume : 0
            Accessible.name: volumeLabel.text
            // The value has snapped to a whole number by the time the press ends.
            onPressedChanged: {
                if (!pressed)
                    release()
            }
            // Arrow keys move the value without a press; each step is a release.
            onMoved: {
                if (!pressed)
                    release()
            }

            function release() {
                AppActions.volumeSliderPressedChanged(value)
                pendingVolumeWrite.request(MainStore.selectDeviceId, value)
            }
        }

        Text {
            id: volumeValueText
            objectName: "volumeValueText"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            horizontalAlignment: Text.AlignRight
            text: volumeSlider.value
            font.family: page.fontFamily
            font.pixelSize: 16
        }
    }

    PendingVolumeWrite {
        id: pendingVolumeWrite
    }

    CustomComboBox {
        id: transferPipeComboBox
        objectName: "transferPipeComboBox"
        x: page.comboBoxX
        anchors.verticalCenter: transferPipeLabel.verticalCenter
        width: 200
        height: 28
        fontFamily: page.fontFamily
        model: MainStore.transferPipeModel
        currentIndex: page.device ? page.device.transferPipe : 0
        Accessible.name: transferPipeLabel.text
        onActivated: AppActions.setTransferPipe(MainStore.selectDeviceId, index)
    }
}
