import QtQuick 2.15
import "../actions"
import "../stores"

// The live preview windows, at most one per device. The window's document (and
// the multimedia module it needs) is loaded when the first one opens.
Item {
    id: previews

    // Device id -> its open preview window.
    property var windows: ({})
    property Component windowComponent: null

    function open(deviceId) {
        if (MainStore.rowOfDevice(deviceId) === -1)
            return
        const existing = windows[deviceId]
        if (existing) {
            existing.raise()
            existing.requestActivate()
            return
        }
        if (!windowComponent)
            windowComponent = Qt.createComponent("PreviewWindow.qml")
        const window = windowComponent.createObject(previews, { "deviceId": deviceId })
        if (!window) {
            console.warn("preview window:", windowComponent.errorString())
            return
        }
        windows[deviceId] = window
        window.closing.connect(function() { previews.forget(deviceId) })
    }

    function forget(deviceId) {
        const window = windows[deviceId]
        if (!window)
            return
        delete windows[deviceId]
        window.destroy()
    }

    // A search empties the list: windows of devices that are gone close.
    function closeVanished() {
        for (const deviceId in windows) {
            const window = windows[deviceId]
            if (MainStore.rowOfDevice(window.deviceId) === -1)
                forget(deviceId)
        }
    }

    Connections {
        target: AppActions
        function onOpenPreview(id) { previews.open(id) }
    }

    Connections {
        target: MainStore.deviceNameModel
        function onCountChanged() { previews.closeVanished() }
    }
}
