import QtQuick 2.15
import QtQuick.Controls 2.15
import "../actions"
import "../stores"
import "component"
import Vexon.Rules 1.0

// Switches the selected device to one fixed custom output resolution and frame rate,
// or back to its normal modes.
Rectangle {
    id: page
    objectName: "uvcModesPage"

    property Item content
    readonly property string fontFamily: content ? content.fontFamily : Qt.application.font.family
    readonly property var device: MainStore.selectedDevice
    readonly property color settingColor: uvcModesEnableCheckBox.checked ? "black" : "gray"
    readonly property real fieldX: outputHeightLabel.x + outputHeightLabel.width + 50
    readonly property bool firmwareTooOld: page.device !== null
                                           && !DeviceRules.firmwareSupportsFixedResolution(page.device.fwVer)
    // The labels of the fields whose value the last Apply refused.
    property var refusedFields: []
    // A field changed by the user and not applied to the selected device yet.
    property bool edited: false

    width: 530
    height: 154
    color: "white"

    SearchHold {
        active: page.edited || popupMsg.visible
    }

    Connections {
        target: MainStore
        function onSelectDeviceIdChanged() { page.edited = false }
    }
    Connections {
        target: AppActions
        function onSetFixedSingleCustomizedResolution() { page.edited = false }
    }

    function showMessage(versionMessage) {
        page.content.enableVersionMsg = versionMessage
        popupMsg.open()
    }

    function apply() {
        if (!DeviceRules.firmwareSupportsFixedResolution(page.device ? page.device.fwVer : "")) {
            showMessage(true)
            return
        }
        // parseInt reads the leading number the way the sizes are entered: spaces,
        // a sign and 0x are accepted, trailing text is ignored, no number gives NaN.
        var enable = uvcModesEnableCheckBox.checked
        var width = parseInt(uvcModesWidthTextField.text)
        var height = parseInt(uvcModesHeightTextField.text)
        if (enable && !DeviceRules.isSupportedOutputSize(width, height)) {
            var refused = []
            if (!DeviceRules.isSupportedOutputWidth(width))
                refused.push(outputWidthLabel.text)
            if (!DeviceRules.isSupportedOutputHeight(height))
                refused.push(outputHeightLabel.text)
            refusedFields = refused
            showMessage(false)
            return
        }
        AppActions.setFixedSingleCustomizedResolution(MainStore.selectDeviceId, enable, width,
                                                      height,
                                                      Number(uvcModesFrameRateComboBox.currentText))
    }

    PageLabel {
        id: customResolutionLabel
        objectName: "customResolutionLabel"
        y: 0
        text: "Custom resolution"
        font.family: page.fontFamily
    }

    PageLabel {
        id: outputWidthLabel
        objectName: "outputWidthLabel"
        y: 35
        text: "Output width"
        color: page.settingColor
        font.family: page.fontFamily
    }

    PageLabel {
        id: outputHeightLabel
        objectName: "outputHeightLabel"
        y: 70
        text: "Output height"
        color: page.settingColor
        font.family: page.fontFamily
    }

    PageLabel {
        id: outputFrameRateLabel
        objectName: "outputFrameRateLabel"
        y: 105
        text: "Output frame rate"
        color: page.settingColor
        font.family: page.fontFamily
    }

    CustomCheckBox {
        id: uvcModesEnableCheckBox
        objectName: "uvcModesEnableCheckBox"
        x: outputHeightLabel.x + outputHeightLabel.width + 46
        anchors.verticalCenter: customResolutionLabel.verticalCenter
        text: ""
        Accessible.name: customResolutionLabel.text
        checkedColor: "#242426"
        checked: page.device ? page.device.outputEnable : false
        onToggled: page.edited = true
    }

    PageTextField {
        id: uvcModesWidthTextField
        objectName: "uvcModesWidthTextField"
        x: page.fieldX
        anchors.verticalCenter: outputWidthLabel.verticalCenter
        width: 200
        font.family: page.fontFamily
        text: page.device ? page.device.outputWidth : 0
        Accessible.name: outputWidthLabel.text
        Accessible.description: widthRange.text
        onTextEdited: page.edited = true
        enabled: uvcModesEnableCheckBox.checked
    }

    PageTextField {
        id: uvcModesHeightTextField
        objectName: "uvcModesHeightTextField"
        x: page.fieldX
        anchors.verticalCenter: outputHeightLabel.verticalCenter
        width: 200
        font.family: page.fontFamily
        text: page.device ? page.device.outputHeight : 0
        Accessible.name: outputHeightLabel.text
        Accessible.description: heightRange.text
        onTextEdited: page.edited = true
        enabled: uvcModesEnableCheckBox.checked
    }

    RangeText {
        id: widthRange
        objectName: "outputWidthRange"
        anchors.verticalCenter: uvcModesWidthTextField.verticalCenter
        text: DeviceRules.minOutputWidth + " ~ " + DeviceRules.maxOutputWidth + ", even"
    }

    RangeText {
        id: heightRange
        objectName: "outputHeightRange"
        anchors.verticalCenter: uvcModesHeightTextField.verticalCenter
        text: DeviceRules.minOutputHeight + " ~ " + DeviceRules.maxOutputHeight + ", even"
    }

    // Said as soon as the page shows the device, before anything is typed.
    Text {
        objectName: "firmwareTooOldText"
        x: uvcModesEnableCheckBox.x + uvcModesEnableCheckBox.width + 16
        anchors.verticalCenter: customResolutionLabel.verticalCenter
        text: "Please update firmware to\n" + DeviceRules.fixedResolutionFirmware + " higher version."
        color: "red"
        font.family: page.fontFamily
        font.pixelSize: 12
        visible: page.firmwareTooOld
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text.replace("\n", " ")
    }

    CustomComboBox {
        id: uvcModesFrameRateComboBox
        objectName: "uvcModesFrameRateComboBox"
        x: page.fieldX
        anchors.verticalCenter: outputFrameRateLabel.verticalCenter
        width: 200
        height: 28
        fontFamily: page.fontFamily
        model: MainStore.outputFrameRateModel
        currentIndex: page.device ? page.device.outputFPS : 0
        Accessible.name: outputFrameRateLabel.text
        onActivated: page.edited = true
        enabled: uvcModesEnableCheckBox.checked
    }

    ApplyButton {
        id: applyButton
        objectName: "uvcModesApplyButton"
        font.family: page.fontFamily
        onClicked: page.apply()
    }

    Popup {
        id: popupMsg
        objectName: "popupMsg"
        anchors.centerIn: parent
        width: 460
        height: 140
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            color: "white"
            border.width: 2
            border.color: "black"
        }

        Column {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10

            Text {
                objectName: "popupMsgTitle"
                text: page.content && page.content.enableVersionMsg
                      ? "Please update firmware to\n" + DeviceRules.fixedResolutionFirmware + " higher version."
                      : "Out of Range: " + page.refusedFields.join(" and ")
                font.family: page.fontFamily
                font.pixelSize: 18
                font.bold: true
            }

            Repeater {
                model: page.content && page.content.enableVersionMsg
                       ? []
                       : ["Width range : " + DeviceRules.minOutputWidth + " ~ " + DeviceRules.maxOutputWidth
                          + " pixels ( requirement of even numbers )",
                          "Height range : " + DeviceRules.minOutputHeight + " ~ " + DeviceRules.maxOutputHeight
                          + " pixels ( requirement of even numbers )"]

                Text {
                    objectName: "popupMsgRange" + index
                    text: modelData
                    font.family: page.fontFamily
                    font.pixelSize: 14
                }
            }
        }

        // Closes only; unlike the Apply buttons it keeps no pressed look.
        CustomTextButton {
            objectName: "popupMsgOkButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: 60
            height: 28
            text: "OK"
            font.family: page.fontFamily
            font.pixelSize: 14
            font.bold: true
            bkBorderWidth: 1
            bkRadius: 4
            onClicked: popupMsg.close()
        }
    }

    // The values a field takes, to the right of it.
    component RangeText: Text {
        x: page.fieldX + 200 + 8
        color: page.settingColor
        font.family: page.fontFamily
        font.pixelSize: 12
    }
}
