/*
 * Holds one simulated device as a DeviceSetup and treats its property map as the device's
 * registers, with a few properties given extra behaviour. A write to the firmware update property
 * resets progress to 0, bumps an update serial and reports that an update started. A commit write
 * copies the USB video name into the description. The EDID block property reads and writes
 * whichever slot the EDID slot property selects. advanceFirmwareUpdate then moves progress toward
 * FirmwareUpdateDone, and failFirmwareUpdate sets it to FirmwareUpdateFailed. setup() returns a
 * copy whose identity fields are taken from the live properties.
 */
#include "SimDevice.h"

#include "DeviceDefaults.h"
#include "DeviceProperties.h"

namespace qcapsim {

namespace {
constexpr uint32_t FirmwareUpdateStep = 10; // ten steps of firmwareStepMs each
}

SimDevice::SimDevice(DeviceSetup setup, int worldId) : m_setup(std::move(setup))
{
    // Completes the moved-in copy with the world id before any property is read, so later reads
    // see the completed values.
    completeDeviceSetup(m_setup, worldId);
}

DeviceSetup SimDevice::setup() const
{
    DeviceSetup setup = m_setup;
    // Firmware version and serial are read from the property store, so writes made through
    // setProperty or setRawBuffer show up here even though the stored setup fields are never
    // updated.
    setup.firmwareVersion = rawProperty(FirmwareVersionProperty);
    setup.serial = rawBuffer(SerialTextProperty);
    return setup;
}

bool SimDevice::opensAs(const QByteArray &modelName) const
{
    // The configured model name is compared in local 8-bit encoding, byte for byte, with the name
    // the library was asked to open.
    return m_setup.modelName.toLocal8Bit() == modelName;
}

QByteArray SimDevice::edidSlot(int slot) const
{
    // Slots are 1-based. Slot 0, a negative slot or one past the end of edidSlots gives an empty
    // array.
    if (slot < 1 || slot > m_setup.edidSlots.size())
        return {};
    return m_setup.edidSlots[slot - 1];
}

int SimDevice::selectedEdidSlot() const
{
    return int(rawProperty(EdidSlotProperty));
}

bool SimDevice::setProperty(uint32_t property, uint32_t value)
{
    if (property == FirmwareUpdateProperty) {
        // The plain value of 801 reads back as the progress of the update.
        setRawProperty(FirmwareUpdateProperty, 0);
        ++m_updateSerial;
        // The written value is dropped. True tells the caller to start stepping the update.
        return true;
    }
    setRawProperty(property, value);
    // Only a commit value of 1 copies the name, and an empty name leaves the description as it
    // was. The commit value itself is still stored above.
    if (property == UsbNameCommitProperty && value == 1) {
        const QByteArray name = rawBuffer(UsbVideoNameProperty);
        if (!name.isEmpty())
            m_setup.description = QString::fromLocal8Bit(name);
    }
    // Every property other than the firmware update returns false, including the commit.
    return false;
}

QByteArray SimDevice::buffer(uint32_t property) const
{
    if (property == EdidBlockProperty)
        return edidSlot(selectedEdidSlot());
    return rawBuffer(property);
}

bool SimDevice::setBuffer(uint32_t property, const QByteArray &bytes)
{
    if (property == EdidBlockProperty) {
        const int slot = selectedEdidSlot();
        // A block that is not exactly EdidBlockSize bytes, or a selected slot outside the list, is
        // refused, and nothing is stored.
        if (bytes.size() != EdidBlockSize || slot < 1 || slot > m_setup.edidSlots.size())
            return false;
        m_setup.edidSlots[slot - 1] = bytes;
        return true;
    }
    // Any other buffer property is stored whole, whatever its length.
    setRawBuffer(property, bytes);
    return true;
}

bool SimDevice::advanceFirmwareUpdate()
{
    const uint32_t progress = rawProperty(FirmwareUpdateProperty);
    // Once progress has reached FirmwareUpdateDone, a further step changes nothing.
    if (progress >= FirmwareUpdateDone)
        return false;
    // The step is capped so the last one lands exactly on FirmwareUpdateDone. The function returns
    // false on that step, which ends the stepping.
    const uint32_t next = qMin<uint32_t>(progress + FirmwareUpdateStep, FirmwareUpdateDone);
    setRawProperty(FirmwareUpdateProperty, next);
    return next < FirmwareUpdateDone;
}

void SimDevice::failFirmwareUpdate()
{
    setRawProperty(FirmwareUpdateProperty, FirmwareUpdateFailed);
}

} // namespace qcapsim
