import QtQuick 2.15
import QtQuick.Controls 2.15
import "../actions"
import "../stores"
import "component"

// Main content under the logo: device search, the device list, the page tabs with
// their pages, and the input signal of the selected device.
Item {
    id: content

    // Pages read the window's font through this, so the view also works on its own.
    property string fontFamily: ApplicationWindow.window && ApplicationWindow.window.fontFamily
                                ? ApplicationWindow.window.fontFamily : Qt.application.font.family
    property bool enableVersionMsg: true

    width: 530
    height: 340

    // A short line in the page area about what just happened; it fades by itself.
    function showStatus(message) {
        statusLine.show(message)
    }

    Text {
        id: headerText
        objectName: "headerText"
        height: 30
        text: "Device"
        font.family: content.fontFamily
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
    }

    Text {
        id: recoveryMark
        objectName: "recoveryMark"
        anchors.left: headerText.right
        anchors.leftMargin: 4
        anchors.verticalCenter: headerText.verticalCenter
        height: 30
        text: "(Recovery Mode)"
        color: "red"
        font.family: content.fontFamily
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
        visible: MainStore.recoveryMode
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        anchors.right: searchDeviceButton.left
        anchors.verticalCenter: headerText.verticalCenter
        width: searchDeviceButton.width * 0.9
        height: searchDeviceButton.height * 0.9
        running: true
        Accessible.role: Accessible.Indicator
        Accessible.name: "Searching for devices"
        Accessible.ignored: !running
    }

    // Gives a search without any device 3 seconds of spinning.
    Timer {
        id: deviceEnumTimer
        objectName: "deviceEnumTimer"
        interval: 3000
        repeat: false
        running: busyIndicator.running
        onTriggered: busyIndicator.running = false
    }

    CustomButton {
        id: searchDeviceButton
        objectName: "searchDeviceButton"
        anchors.right: parent.right
        anchors.verticalCenter: headerText.verticalCenter
        width: 40
        height: 40
        imageUrl: "qrc:/desktop/images/search.png"
        // A search would close the device being updated.
        enabled: !MainStore.firmwareUpdateRunning
        Accessible.name: "Search for devices"
        onClicked: {
            if (busyIndicator.running)
                return
            if (MainStore.requestDeviceSearch())
                busyIndicator.running = true
        }
    }

    Rectangle {
        id: listFrame
        objectName: "listFrame"
        y: 34
        width: parent.width
        height: 88
        color: "white"

        ListView {
            id: deviceListView
            objectName: "deviceListView"
            anchors.fill: parent
            clip: true
            focus: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: MainStore.deviceNameModel
            Accessible.role: Accessible.List
            Accessible.name: "Devices"
            highlight: Rectangle {
                color: "lightsteelblue"
            }
            highlightMoveDuration: 0

            // Devices the search found but could not open are named below the rows.
            footer: Column {
                Repeater {
                    model: MainStore.unopenedDeviceNames

                    Text {
                        objectName: "unopenedDeviceText"
                        x: 4
                        width: deviceListView.width - x - deviceListScrollBar.width
                        height: 24
                        text: modelData + " did not open."
                        color: "red"
                        elide: Text.ElideMiddle
                        font.family: content.fontFamily
                        font.pixelSize: 14
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            delegate: Item {
                id: deviceRow

                width: ListView.view.width
                height: 24

                // Rows of one batch look alike: the full serial text tells them apart.
                ToolTip.visible: rowMouseArea.containsMouse
                ToolTip.delay: 700
                ToolTip.text: "Serial number: " + model.serialText + "\nHardware ID: " + model.hwID

                Accessible.role: Accessible.ListItem
                Accessible.name: model.name
                Accessible.description: ToolTip.text
                Accessible.selectable: true
                Accessible.selected: ListView.isCurrentItem

                Text {
                    objectName: "deviceRowText"
                    x: 4
                    // Long names end before the scroll bar instead of running under it.
                    width: parent.width - x - deviceListScrollBar.width
                    height: parent.height
                    text: model.name
                    // The serial at the end tells devices apart, so it stays in view.
                    elide: Text.ElideMiddle
                    font.family: content.fontFamily
                    font.pixelSize: 16
                    verticalAlignment: Text.AlignVCenter
                }

                // Buttons and tabs take the keyboard when clicked; a row click gives it
                // back to the list so the arrow keys keep moving the selection.
                MouseArea {
                    id: rowMouseArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        deviceListView.currentIndex = index
                        deviceListView.forceActiveFocus()
                    }
                    onDoubleClicked: AppActions.openPreview(model.id)
                }
            }

            // On exactly while the rows do not fit, so it never fades out after a scroll.
            // An empty list needs no bar: before its first layout its size reads below 1,
            // and the bar would show for a moment and then fade.
            ScrollBar.vertical: ScrollBar {
                id: deviceListScrollBar
                objectName: "deviceListScrollBar"
                policy: deviceListView.count > 0 && size < 1.0 ? ScrollBar.AlwaysOn
                                                                : ScrollBar.AsNeeded
            }

            onCountChanged: {
                if (count > 0)
                    busyIndicator.running = false
            }

            Keys.onReturnPressed: openCurrentPreview()
            Keys.onEnterPressed: openCurrentPreview()
            Keys.onPressed: {
                if (count === 0)
                    return
                if (event.key === Qt.Key_Home)
                    currentIndex = 0
                else if (event.key === Qt.Key_End)
                    currentIndex = count - 1
                else
                    return
                event.accepted = true
            }

            function openCurrentPreview() {
                if (currentIndex >= 0 && currentIndex < count)
                    AppActions.openPreview(model.get(currentIndex).id)
            }

            // The store selects a row itself when a search finds the selected device
            // again; the list follows it.
            Connections {
                target: MainStore
                function onSelectedRowChanged() {
                    // Before its first current row the list picks one itself.
                    const row = MainStore.selectedRow
                    if (row !== -1 && deviceListView.currentIndex !== -1)
                        deviceListView.currentIndex = row
                }
            }

            onCurrentItemChanged: {
                var row = currentIndex >= 0 && currentIndex < count ? model.get(currentIndex) : null
                AppActions.selectDevice(row ? row.id : "")
            }
        }

        FocusRing {
            visible: deviceListView.activeFocus
        }

        Text {
            objectName: "noDeviceText"
            anchors.centerIn: parent
            text: "No device found. Check the USB cable and search again."
            font.family: content.fontFamily
            font.pixelSize: 14
            visible: deviceListView.count === 0 && !busyIndicator.running
                     && MainStore.unopenedDeviceNames.length === 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Item {
        id: settingsPageItem
        objectName: "settingsPageItem"
        anchors.top: listFrame.bottom
        anchors.topMargin: 6
        anchors.bottom: inputSignalText.top
        width: parent.width
        enabled: MainStore.selectDeviceId !== -1 || MainStore.recoveryMode

        Row {
            id: tabRow
            objectName: "tabRow"
            width: parent.width
            height: 28
            padding: 2
            spacing: 2

            Repeater {
                model: MainStore.settingsPagesModel

                PageTabButton {
                    objectName: "tab" + index
                    width: 100
                    height: 26
                    text: model.name
                    font.family: content.fontFamily
                    font.pixelSize: 14
                    shown: model.visiblePage
                    onPressedChanged: isClicked = true
                    onReleased: isClicked = false
                    onClicked: {
                        if (MainStore.recoveryMode && index !== 0)
                            return
                        AppActions.selectPage(index)
                    }
                }
            }
        }

        Item {
            id: pageStack
            objectName: "pageStack"
            anchors.top: tabRow.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            FirmwarePage {
                objectName: "firmwarePage"
                content: content
                visible: MainStore.settingsPagesModel.get(0).visiblePage
            }

            // The firmware page is the one on show at start; the others, and the
            // controls they use, are loaded when first shown.
            OnDemandLoader {
                visible: MainStore.settingsPagesModel.get(1).visiblePage
                needed: visible
                source: "SettingsPage.qml"
                onLoaded: item.content = content
            }

            OnDemandLoader {
                visible: MainStore.settingsPagesModel.get(2).visiblePage
                needed: visible
                source: "DeviceNamePage.qml"
                onLoaded: item.content = content
            }

            OnDemandLoader {
                visible: MainStore.settingsPagesModel.get(3).visiblePage
                needed: visible
                source: "UvcModesPage.qml"
                onLoaded: item.content = content
            }
        }

        Rectangle {
            objectName: "disabledOverlay"
            anchors.fill: parent
            color: "#80bfbfbf"
            visible: !settingsPageItem.enabled
        }
    }

    Text {
        id: inputSignalText
        objectName: "inputSignalText"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 30
        text: "Input signal: " + (MainStore.selectedDevice ? MainStore.selectedDevice.signalStatus
                                                           : "device not selected")
        font.family: content.fontFamily
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // What a write left the device at, or that the device refused it, on the free
    // right side of the signal line.
    StatusLine {
        id: statusLine
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: inputSignalText.verticalCenter
        width: parent.width - inputSignalText.contentWidth - 16
        height: inputSignalText.height
        font.family: content.fontFamily
    }

    WriteFeedback {
        onReport: content.showStatus(message)
        onRefusal: statusLine.showRefusal(message)
    }
}
