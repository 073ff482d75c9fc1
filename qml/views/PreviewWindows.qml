import QtQuick 2.15
import "../actions"
import "../stores"

// The live preview windows, at most one per device. The window's document (and
// the multimedia module it needs) is loaded when the first one opens. A search
// hands out device ids afresh: a window follows its device to its new id, found
// by its serial text; the window of a device that is not listed again closes.
Item {
    id: previews

    // The open preview windows.
    property var windows: []
    property Component windowComponent: null
    // How long after a search a window waits for its device to be listed again.
    property int relistTimeoutMs: 3000

    function windowOf(deviceId) {
        return windows.find(function(window) { return window.deviceId === deviceId }) || null
    }

    function open(deviceId) {
        const row = MainStore.rowOfDevice(deviceId)
        if (row === -1)
            return
        const existing = windowOf(deviceId)
        if (existing) {
            existing.raise()
            existing.requestActivate()
            return
        }
        if (!windowComponent)
            windowComponent = Qt.createComponent("PreviewWindow.qml")
        const window = windowComponent.createObject(previews, {
            "deviceId": deviceId,
            "serialText": MainStore.deviceNameModel.get(row).serialText
        })
        if (!window) {
            console.warn("preview window:", windowComponent.errorString())
            return
        }
        windows.push(window)
        window.closing.connect(function() { previews.forget(window) })
    }

    function forget(window) {
        windows = windows.filter(function(open) { return open !== window })
        window.destroy()
    }

    function showsItsDevice(window) {
        const row = MainStore.rowOfDevice(window.deviceId)
        return row !== -1 && MainStore.deviceNameModel.get(row).serialText === window.serialText
    }

    // Windows whose device is not listed close, unless a search may still list it.
    function closeVanished() {
        if (relisting.running)
            return
        windows.filter(function(window) { return !showsItsDevice(window) }).forEach(forget)
    }

    // A device is listed under the id a search gave it: its window watches it there.
    function follow(id, serialText) {
        const window = windows.find(function(window) {
            return !window.relisted && window.serialText === serialText
        })
        if (!window)
            return
        window.relisted = true
        window.watch(id)
    }

    Timer {
        id: relisting
        interval: previews.relistTimeoutMs
        onTriggered: previews.closeVanished()
    }

    Connections {
        target: AppActions
        function onOpenPreview(id) { previews.open(id) }
        function onEnumUsbDevicesQuery() {
            previews.windows.forEach(function(window) { window.relisted = false })
            relisting.restart()
        }
        function onDeviceSerialText(id, serialText) { previews.follow(id, serialText) }
    }

    Connections {
        target: MainStore.deviceNameModel
        function onCountChanged() { previews.closeVanished() }
    }
}
