pragma Singleton
import QuickFlux 1.0

// Every action of the program. Views and the store emit them by calling these
// signals; the device engine connects its slots and result signals to them.
ActionCreator {
    // Application actions
    signal exitApp
    signal selectDevice(var id)
    signal selectPage(var index)
    signal setImageFilePath(string path)
    signal volumeSliderReleased
    signal volumeSliderPressedChanged(var volume)
    signal openPreview(var id)

    // Device actions
    signal enumUsbDevicesQuery
    signal enumUsbDevicesReply(string hwID, var deviceNum)
    signal createDevice(var id, string hwID, string deviceID, var deviceNum)
    signal createDeviceResult(var id, string hwID, string deviceName, string fwVer, string serialNumber)
    signal createDeviceFailed(var id, string hwID, string deviceName)
    signal deviceSignalStatus(var id, string status)
    signal setPreferredEdid(var id, var index, string filePath)
    signal preferredEdid(var id, var index)
    signal setDeviceAudioInput(var id, var index)
    signal deviceAudioInput(var id, var index)
    signal setDeviceAudioVolume(var id, var volume)
    signal deviceAudioVolume(var id, var volume)
    signal setTransferPipe(var id, var index)
    signal deviceTransferPipe(var id, var index)
    signal updateFirmware(var id, string path)
    signal recoverFirmware(string path)
    signal updateProgress(var id, var progress)
    signal setDeviceName(var id, string name)
    signal setFixedSingleCustomizedResolution(var id, var enable, var width, var height, var framerate)
    signal fixedSingleCustomizedResolution(var id, var enable, var width, var height, var framerate)
    signal deviceWriteFailed(var id, string setting)
    signal deviceSerialText(var id, string serialText)
    signal watchPreview(var id, var watch)
}
