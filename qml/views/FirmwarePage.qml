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
    // A reading unchanged this long is shown as a stall; a large flash erase can
    // take about this long, so it is a warning and the update goes on.
    property int stallWarningInterval: 60000
    property bool progressStalled: false
    // The serial text of the device the open warning named; OK updates only that device.
    property string confirmingSerialText: ""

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
        Accessible.name: firmwareLabel.text
        background: Rectangle {
            color: "white"
            border.width: 2
            // Shows where the keyboard is, as the other text fields do.
            border.color: imgFileTextField.activeFocus ? "#2d6d9f" : "gray"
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
        Accessible.name: "Choose firmware file"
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
        enabled: !MainStore.updateProgressBarVisible && MainStore.imageFilePath !== ""
                 && !fileCheck.checking
        colorText: enabled ? "black" : "gray"
        onPressedChanged: isClicked = true
        onReleased: isClicked = false
        onClicked: page.askToConfirm()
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
        Accessible.name: "Firmware update progress"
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
        Accessible.role: Accessible.AlertMessage
        Accessible.name: updateTipText.text

        Text {
            id: updateTipText
            objectName: "updateTipText"
            anchors.centerIn: parent
            text: MainStore.updateProgressValue === 100
                  ? "Done. Scan for device changes."
                  : page.progressStalled
                    ? "No progress for a minute. The device must stay connected."
                    : "Please do NOT power off and remove USB Cable during firmware update."
            color: "white"
            font.family: page.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }

    Timer {
        id: stallTimer
        objectName: "stallTimer"
        interval: page.stallWarningInterval
        running: MainStore.firmwareUpdateRunning && !page.progressStalled
        onTriggered: page.progressStalled = true
    }

    Connections {
        target: MainStore

        function onUpdateProgressValueChanged() {
            page.progressStalled = false
            if (stallTimer.running)
                stallTimer.restart()
        }

        function onFirmwareUpdateRunningChanged() {
            page.progressStalled = false
        }

        function onUpdateFirmwareFailedMsgVisibleChanged() {
            if (MainStore.updateFirmwareFailedMsgVisible)
                page.showFailure("The update did not complete. Keep the device connected and retry.")
        }
    }

    // Tells at once why a chosen file cannot be used; the engine reads and checks
    // the file again itself when the update starts.
    FirmwareFileCheck {
        id: fileCheck
        objectName: "firmwareFileCheck"
        path: MainStore.imageFilePath
        onChecked: {
            const refusal = page.fileRefusal()
            if (refusal !== "")
                page.showFailure(refusal)
        }
    }

    BusyIndicator {
        id: recoverBusyIndicator
        objectName: "recoverBusyIndicator"
        anchors.centerIn: parent
        width: 40
        height: 40
        running: MainStore.recoverBusyIndicatorRunning
        Accessible.role: Accessible.Indicator
        Accessible.name: "Recovering the device"
        Accessible.ignored: !running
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
        onLoaded: item.acknowledged.connect(function () {
            MainStore.updateFirmwareFailedMsgVisible = false
        })
    }

    OnDemandDialog {
        source: "RecoverFailedMessage.qml"
        needed: MainStore.recoverFirmwareFailedMsgVisible
    }

    function showFailure(reason) {
        firmwareFailedMsg.active = true
        firmwareFailedMsg.item.informativeText = reason
        firmwareFailedMsg.item.open()
    }

    // Why the chosen file cannot be used, "" when it can. Recovery needs no vendor
    // file name but takes only a boot image, the one kind the boot loader runs; a
    // normal update only takes files whose path names them as this vendor's.
    function fileRefusal() {
        if (fileCheck.checking)
            return "The file is still being checked."
        if (MainStore.recoveryMode && !fileCheck.takenByRecovery)
            return "A recovery takes only an .img boot image."
        if (!MainStore.recoveryMode && !DeviceRules.isVendorFirmwarePath(MainStore.imageFilePath))
            return "The file format is invalid."
        return fileCheck.ok ? "" : fileCheck.problem
    }

    // Why the update cannot start, "" when it can. Stamping an empty serial text
    // would erase the device's serial number for good.
    function updateRefusal() {
        const refusal = fileRefusal()
        if (refusal !== "" || MainStore.recoveryMode)
            return refusal
        if (!MainStore.selectedDevice || MainStore.selectedDevice.serialText === "")
            return "The device's serial number could not be read."
        return ""
    }

    function askToConfirm() {
        const refusal = updateRefusal()
        if (refusal !== "") {
            showFailure(refusal)
            return
        }
        const device = MainStore.recoveryMode ? null : MainStore.selectedDevice
        page.confirmingSerialText = device ? device.serialText : ""
        updateTipPopup.active = true
        const warning = updateTipPopup.item
        warning.deviceName = device ? device.name : "The device in its boot loader"
        warning.fileName = MainStore.imageFilePath.substring(MainStore.imageFilePath.lastIndexOf("/") + 1)
        warning.contentChecked = fileCheck.contentChecked
        warning.open()
    }

    // The devices may have changed while the warning was open: the update goes only
    // to the device the warning named.
    function startConfirmedUpdate() {
        const refusal = updateRefusal()
        if (refusal !== "") {
            showFailure(refusal)
        } else if (MainStore.recoveryMode) {
            MainStore.recoverBusyIndicatorRunning = true
            AppActions.recoverFirmware(MainStore.imageFilePath)
        } else if (MainStore.selectedDevice.serialText !== page.confirmingSerialText) {
            showFailure("The selected device changed while the warning was open. Nothing was sent.")
        } else {
            AppActions.updateFirmware(MainStore.selectDeviceId, MainStore.imageFilePath)
        }
    }
}
