import QtQuick 2.15

Item {
    id: content

    property bool enableVersionMsg: true

    width: 530
    height: 340

    Item {
        id: settingsPageItem
        objectName: "settingsPageItem"
        y: 128
        width: parent.width
        height: 182

        Item {
            id: pageStack
            y: 28
            width: 530
            height: 154

            FirmwarePage { content: content }
            SettingsPage { content: content }
            DeviceNamePage { content: content }
            UvcModesPage { content: content }
        }
    }
}
