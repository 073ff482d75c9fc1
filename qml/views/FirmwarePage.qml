import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexon.Rules 1.0
import "../actions"
import "../stores"
import "component"

// Chooses a firmware image and starts an update of the selected device, or, in
// recovery mode, the recovery of a device stuck in its boot loader.
Rectangle {
    id: page

    property Item content
    readonly property string fontFamily: content ? content.fontFamily : Qt.application.font.family

    width: 530
    height: 154
    color: "white"

    Text {
        id: firmwareLabel
        objectName: "firmwareLabel"
        x: 10
        height: 50
        text: "Firmware"
        font.family: page.fontFamily
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
    }

    TextField {
        id: imgFileTextField
        objectName: "imgFileTextField"
        x: 90
        anchors.verticalCenter: firmwareLabel.verticalCenter
        width: 310
        height: 28
        text: MainStore.imageFilePath
        font.family: page.fontFamily
        font.pixelSize: 14
        selectByMouse: true
        // Shows the file UPDATE will use; only the file dialog chooses it, so typed
        // text must not make the field show another path.
        readOnly: true
        background: Rectangle {
            color: "white"
            border.width: 2
            border.color: "gray"
        }
    }

    CustomButton {
        id: imgFileDialogButton
        objectName: "imgFileDialogButton"
        x: 400
        anchors.verticalCenter: firmwareLabel.verticalCenter
        width: 40
        height: 40
        imageUrl: "qrc:/desktop/images/folder.png"
        onClicked: imgFileDialog.open()
    }

    OnDemandDialog {
        id: imgFileDialog
        source: "FirmwareFileDialog.qml"
    }

    CustomTextButton {
        id: updateButton
        objectName: "updateButton"
        x: 440
        anchors.verticalCenter: firmwareLabel.verticalCenter
        width: 80
        height: 28
        text: "UPDATE"
        font.family: page.fontFamily
        font.pixelSize: 14
        font.bold: true
        bkBorderWidth: 1
        bkRadius: 4
        enabled: !MainStore.updateProgressBarVisible
        colorText: enabled ? "black" : "gray"
        onPressedChanged: isClicked = true
        onReleased: isClicked = false
        onClicked: {
            if (MainStore.imageFilePath !== "")
                updateTipPopup.open()
        }
    }

    CustomProgressBar {
        id: updateProgressBar
        objectName: "updateProgressBar"
        x: 10
        anchors.top: firmwareLabel.bottom
        width: updateButton.x + updateButton.width - 2 - x
        height: 24
        paddingSize: 2
        bgColor: "#9f9f9f"
        progressColor: "#5fe050"
        fontColor: "black"
        fontSize: 14
        fontFamily: page.fontFamily
        progressBarValue: MainStore.updateProgressValue
        visible: MainStore.updateProgressBarVisible
    }

    Rectangle {
        id: updateTipRect
        objectName: "updateTipRect"
        x: 10
        y: 80
        width: updateProgressBar.width + 4
        height: 30
        visible: MainStore.updateProgressBarVisible
        color: MainStore.updateProgressValue === 100 ? "#2d6d9f" : "red"

        Text {
            objectName: "updateTipText"
            anchors.centerIn: parent
            text: MainStore.updateProgressValue === 100
                  ? "Done. Scan for device changes."
                  : "Please do NOT power off and remove USB Cable during firmware update."
            color: "white"
            font.family: page.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }

    BusyIndicator {
        id: recoverBusyIndicator
        objectName: "recoverBusyIndicator"
        anchors.centerIn: parent
        width: 40
        height: 40
        running: MainStore.recoverBusyIndicatorRunning
    }

    // Made the first time an update is asked for.
    OnDemandDialog {
        id: updateTipPopup
        source: "FirmwareUpdateWarning.qml"
        onLoaded: {
            item.parent = page
            item.fontFamily = Qt.binding(function () {
                return page.fontFamily
            })
            item.confirmed.connect(page.startConfirmedUpdate)
        }
    }

    OnDemandDialog {
        id: firmwareFailedMsg
        source: "FirmwareFailedMessage.qml"
    }

    OnDemandDialog {
        source: "RecoverFailedMessage.qml"
        needed: MainStore.recoverFirmwareFailedMsgVisible
    }

    // Recovery needs neither a selected device nor a vendor file name; a normal update
    // only accepts images whose path names them as this vendor's. A malformed image
    // is refused in both modes before anything reaches a device.
    function startConfirmedUpdate() {
        if (!DeviceRules.isAcceptableFirmwareFile(MainStore.imageFilePath)) {
            firmwareFailedMsg.open()
        } else if (MainStore.recoveryMode) {
            MainStore.recoverBusyIndicatorRunning = true
            AppActions.recoverFirmware(MainStore.imageFilePath)
        } else if (DeviceRules.isVendorFirmwarePath(MainStore.imageFilePath)) {
            AppActions.updateFirmware(MainStore.selectDeviceId, MainStore.imageFilePath)
        } else {
            firmwareFailedMsg.open()
        }
    }
}
