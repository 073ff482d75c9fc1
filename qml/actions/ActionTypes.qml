pragma Singleton
import QuickFlux 1.0

// The name of every action, for the store's filters. Each key holds its own name.
KeyTable {
    // Application actions
    property string exitApp
    property string selectDevice
    property string selectPage
    property string setImageFilePath
    property string volumeSliderReleased
    property string volumeSliderPressedChanged
    property string openPreview

    // Device actions
    property string enumUsbDevicesQuery
    property string enumUsbDevicesReply
    property string createDevice
    property string createDeviceResult
    property string createDeviceFailed
    property string deviceSignalStatus
    property string setPreferredEdid
    property string preferredEdid
    property string setDeviceAudioInput
    property string deviceAudioInput
    property string setDeviceAudioVolume
    property string deviceAudioVolume
    property string setTransferPipe
    property string deviceTransferPipe
    property string updateFirmware
    property string recoverFirmware
    property string updateProgress
    property string setDeviceName
    property string setFixedSingleCustomizedResolution
    property string fixedSingleCustomizedResolution
    property string deviceWriteFailed
    property string deviceSerialText
    property string watchPreview
}
