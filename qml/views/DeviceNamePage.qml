import QtQuick 2.15
import "../actions"
import "../stores"
import Vexon.Rules 1.0

// Changes the name under which the selected device presents itself on USB.
Rectangle {
    id: page
    objectName: "deviceNamePage"

    property Item content
    readonly property string fontFamily: content ? content.fontFamily : Qt.application.font.family

    width: 530
    height: 154
    color: "white"

    SearchHold {
        active: deviceNameTextField.edited
    }

    PageLabel {
        id: deviceNameLabel
        objectName: "deviceNameLabel"
        y: 0
        text: "Device name"
        font.family: page.fontFamily
    }

    PageTextField {
        id: deviceNameTextField
        objectName: "deviceNameTextField"

        // Whether Ctrl is held, as far as this field has seen its presses and releases.
        property bool isCommandKeyPressed: false
        // Typed and not applied to the selected device yet.
        property bool edited: false

        x: 120
        anchors.verticalCenter: deviceNameLabel.verticalCenter
        width: 310
        font.family: page.fontFamily
        text: MainStore.selectedDevice ? MainStore.selectedDevice.devName : ""
        Accessible.name: deviceNameLabel.text
        Accessible.description: deviceNameRuleText.text
        validator: RegularExpressionValidator {
            regularExpression: DeviceRules.deviceNamePattern
        }
        onTextEdited: edited = true

        Connections {
            target: MainStore
            function onSelectDeviceIdChanged() { deviceNameTextField.edited = false }
        }
        Connections {
            target: AppActions
            function onSetDeviceName() { deviceNameTextField.edited = false }
        }

        // The keys are only watched; typing goes on as usual.
        Keys.onPressed: {
            event.accepted = false
            if (event.key === Qt.Key_Control)
                isCommandKeyPressed = true
            else if (event.key === Qt.Key_R && isCommandKeyPressed)
                AppActions.setDeviceName(MainStore.selectDeviceId, text)
            else if (event.key === Qt.Key_F5)
                MainStore.requestDeviceSearch()
        }
        Keys.onReleased: {
            event.accepted = false
            if (event.key === Qt.Key_Control)
                isCommandKeyPressed = false
        }
    }

    // Characters outside the rule are dropped as they are typed; this says why.
    Text {
        id: deviceNameRuleText
        objectName: "deviceNameRuleText"
        x: deviceNameTextField.x
        y: 50
        width: page.width - x - 10
        height: 24
        text: "Letters, digits, spaces and . + - _ * only; at most 30 characters."
        color: "#505050"
        elide: Text.ElideRight
        font.family: page.fontFamily
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: deviceNameTipRect
        objectName: "deviceNameTipRect"
        x: 10
        y: 80
        width: 512
        height: 30
        color: "#2d6d9f"
        visible: MainStore.isDeviceNameChanged
        Accessible.role: Accessible.AlertMessage
        Accessible.name: deviceNameTipText.text

        Text {
            id: deviceNameTipText
            objectName: "deviceNameTipText"
            anchors.centerIn: parent
            // Only Windows has a device manager to reinstall the device from.
            text: Qt.platform.os === "windows" || Qt.platform.os === "winrt"
                  ? "Done. Uninstall device from device manager for device changes."
                  : "Done. Unplug the device and plug it in again for device changes."
            color: "white"
            font.family: page.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }

    ApplyButton {
        id: applyButton
        objectName: "deviceNameApplyButton"
        font.family: page.fontFamily
        onClicked: {
            if (DeviceRules.isWritableDeviceName(deviceNameTextField.text))
                AppActions.setDeviceName(MainStore.selectDeviceId, deviceNameTextField.text)
        }
    }
}
