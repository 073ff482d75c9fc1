// Custom property numbers of the capture device and their fixed values.
#pragma once

#include <cstdint>

namespace qcapsim {

enum DeviceProperty : uint32_t {
    FirmwareVersionProperty = 6, // bytes lowest first: major, minor, patch, 0
    TransferPipeProperty = 10,   // 1 isochronous, otherwise bulk
    HardwarePathProperty = 20,   // text carrying VID_xxxx and PID_xxxx
    SerialTextProperty = 27,     // 13-character text
    FixedResolutionSwitchProperty = 215,
    FixedResolutionRecordProperty = 233, // width, height, frame rate: uint32 LE each
    AudioVolumeProperty = 251,
    AudioInputProperty = 255,
    FirmwarePathProperty = 800,   // image path text
    FirmwareUpdateProperty = 801, // SET: start mode; GET: progress 0..100, -1 failed
    EdidBlockProperty = 965,      // 256 bytes of the selected slot
    EdidTransferProperty = 968,
    EdidSlotProperty = 978,       // selects slot 1..4
    UsbNameCommitProperty = 1200, // 1 commits the two names below
    UsbVideoNameProperty = 1201,
    UsbAudioNameProperty = 1202,
};

constexpr int EdidSlotCount = 4;
constexpr int EdidBlockSize = 256;
constexpr int FirmwareUpdateDone = 100;
constexpr uint32_t FirmwareUpdateFailed = 0xFFFFFFFF; // -1 as a signed reading

} // namespace qcapsim
