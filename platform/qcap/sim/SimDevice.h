// One attached simulated device: its properties and how the device answers the
// library's property calls. Not thread-safe; the world guards it.
#pragma once

#include "qcap_sim_control.h"

namespace qcapsim {

class SimDevice
{
public:
    SimDevice(DeviceSpec spec, int worldId);

    // The device as a spec, identity fields read back from its properties.
    DeviceSpec spec() const;
    bool opensAs(const QByteArray &modelName) const;

    // Raw property store, as tests set and read it.
    uint32_t rawProperty(uint32_t property) const { return spec_.properties.value(property); }
    void setRawProperty(uint32_t property, uint32_t value) { spec_.properties[property] = value; }
    QByteArray rawBuffer(uint32_t property) const { return spec_.buffers.value(property); }
    void setRawBuffer(uint32_t property, const QByteArray &bytes)
    {
        spec_.buffers[property] = bytes;
    }
    QByteArray edidSlot(int slot) const; // empty for a slot outside 1..4

    // The library's property calls. setProperty returns true when the write
    // started a firmware update; setBuffer returns false for a refused write.
    uint32_t property(uint32_t property) const { return rawProperty(property); }
    bool setProperty(uint32_t property, uint32_t value);
    QByteArray buffer(uint32_t property) const;
    bool setBuffer(uint32_t property, const QByteArray &bytes);

    // One step of a running firmware update; returns true while it goes on.
    bool advanceFirmwareUpdate();
    int firmwareUpdateSerial() const { return updateSerial_; }

    uint32_t audioInput() const { return audioInput_; }
    void setAudioInput(uint32_t input) { audioInput_ = input; }
    InputFormat input() const { return spec_.input; }
    void setInput(const InputFormat &format) { spec_.input = format; }

    bool failsToOpen() const { return spec_.failOpen; }
    void setFailOpen(bool fail) { spec_.failOpen = fail; }
    bool inBootLoader() const { return spec_.bootLoader; }
    void setBootLoader(bool bootLoader) { spec_.bootLoader = bootLoader; }
    bool locksOnOpen() const { return spec_.lockOnOpen; }
    QString devicePath() const { return spec_.devicePath; }
    QString hardwareId() const { return spec_.hardwareId; }

private:
    int selectedEdidSlot() const;

    DeviceSpec spec_;
    uint32_t audioInput_ = 0; // the library's own audio input, apart from property 255
    int updateSerial_ = 0;    // tells the steps of an old update from those of a new one
};

} // namespace qcapsim
