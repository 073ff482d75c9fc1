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
    uint32_t rawProperty(uint32_t property) const { return m_setup.properties.value(property); }
    void setRawProperty(uint32_t property, uint32_t value) { m_setup.properties[property] = value; }
    QByteArray rawBuffer(uint32_t property) const { return m_setup.buffers.value(property); }
    void setRawBuffer(uint32_t property, const QByteArray &bytes)
    {
        m_setup.buffers[property] = bytes;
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
    int firmwareUpdateSerial() const { return m_updateSerial; }
    std::chrono::milliseconds firmwareStepInterval() const
    {
        return std::chrono::milliseconds(m_setup.firmwareStepMs);
    }

    uint32_t audioInput() const { return m_audioInput; }
    void setAudioInput(uint32_t input) { m_audioInput = input; }
    InputFormat input() const { return m_setup.input; }
    // A new input format brings a signal with it.
    void setInput(const InputFormat &format)
    {
        m_setup.input = format;
        m_setup.hasSignal = true;
    }
    bool hasSignal() const { return m_setup.hasSignal; }
    void loseSignal() { m_setup.hasSignal = false; }

    bool failsToOpen() const { return m_setup.failOpen; }
    void setFailOpen(bool fail) { m_setup.failOpen = fail; }
    bool inBootLoader() const { return m_setup.bootLoader; }
    void setBootLoader(bool bootLoader) { m_setup.bootLoader = bootLoader; }
    bool recoverable() const { return m_setup.recoverable; }
    bool locksOnOpen() const { return m_setup.lockOnOpen; }
    bool streams() const { return m_setup.streaming; }
    bool readsSilently() const { return m_setup.silentReads; }
    void setSilentReads(bool silent) { m_setup.silentReads = silent; }
    // What the current-format read reports: the input, unless an answer was set.
    InputFormat currentFormat() const { return m_currentFormatAnswer.value_or(m_setup.input); }
    void setCurrentFormatAnswer(const InputFormat &answer) { m_currentFormatAnswer = answer; }
    // Calls on a failing property return an error; writes to an ignoring one are dropped.
    bool failsProperty(uint32_t property) const { return m_setup.failProperties.contains(property); }
    bool ignoresWritesTo(uint32_t property) const { return m_setup.ignoreWrites.contains(property); }
    QString devicePath() const { return m_setup.devicePath; }
    QString hardwareId() const { return m_setup.hardwareId; }

private:
    int selectedEdidSlot() const;

    DeviceSetup m_setup;
    std::optional<InputFormat> m_currentFormatAnswer;
    uint32_t m_audioInput = 0; // the library's own audio input, apart from property 255
    int m_updateSerial = 0;    // tells the steps of an old update from those of a new one
};

} // namespace qcapsim
