// One attached simulated device: its properties and how the device answers the
// library's property calls. Not thread-safe; the world guards it.
#pragma once

#include "qcap_sim_control.h"

#include <chrono>
#include <optional>

namespace qcapsim {

class SimDevice
{
public:
    SimDevice(DeviceSetup setup, int worldId);

    // The device as a setup, identity fields read back from its properties.
    DeviceSetup setup() const;
    bool opensAs(const QByteArray &modelName) const;

    // Raw property store, as tests set and read it.
    uint32_t rawProperty(uint32_t property) const { return setup_.properties.value(property); }
    void setRawProperty(uint32_t property, uint32_t value) { setup_.properties[property] = value; }
    QByteArray rawBuffer(uint32_t property) const { return setup_.buffers.value(property); }
    void setRawBuffer(uint32_t property, const QByteArray &bytes)
    {
        setup_.buffers[property] = bytes;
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
    // Ends the update just started with progress -1.
    void failFirmwareUpdate();
    int firmwareUpdateSerial() const { return updateSerial_; }
    std::chrono::milliseconds firmwareStepInterval() const
    {
        return std::chrono::milliseconds(setup_.firmwareStepMs);
    }

    uint32_t audioInput() const { return audioInput_; }
    void setAudioInput(uint32_t input) { audioInput_ = input; }
    InputFormat input() const { return setup_.input; }
    void setInput(const InputFormat &format) { setup_.input = format; }

    bool failsToOpen() const { return setup_.failOpen; }
    void setFailOpen(bool fail) { setup_.failOpen = fail; }
    bool inBootLoader() const { return setup_.bootLoader; }
    void setBootLoader(bool bootLoader) { setup_.bootLoader = bootLoader; }
    bool recoverable() const { return setup_.recoverable; }
    bool locksOnOpen() const { return setup_.lockOnOpen; }
    bool streams() const { return setup_.streaming; }
    bool readsSilently() const { return setup_.silentReads; }
    void setSilentReads(bool silent) { setup_.silentReads = silent; }
    // What the current-format read reports: the input, unless an answer was set.
    InputFormat currentFormat() const { return currentFormatAnswer_.value_or(setup_.input); }
    void setCurrentFormatAnswer(const InputFormat &answer) { currentFormatAnswer_ = answer; }
    // Calls on a failing property return an error; writes to an ignoring one are dropped.
    bool failsProperty(uint32_t property) const { return setup_.failProperties.contains(property); }
    bool ignoresWritesTo(uint32_t property) const { return setup_.ignoreWrites.contains(property); }
    QString devicePath() const { return setup_.devicePath; }
    QString hardwareId() const { return setup_.hardwareId; }

private:
    int selectedEdidSlot() const;

    DeviceSetup setup_;
    std::optional<InputFormat> currentFormatAnswer_;
    uint32_t audioInput_ = 0; // the library's own audio input, apart from property 255
    int updateSerial_ = 0;    // tells the steps of an old update from those of a new one
};

} // namespace qcapsim
