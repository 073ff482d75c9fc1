// The control surface: thin forwards to the one world of the process.
#include "qcap_sim_control.h"

#include "SimLog.h"
#include "SimWorld.h"
#include "WorldFile.h"

namespace qcapsim {

void reset()
{
    World::instance().reset();
}
void clear()
{
    World::instance().clear();
}

namespace {
// Takes a parsed world, or the empty world after a refusal, which is logged.
bool adopt(bool parsed, const QList<DeviceSetup> &setups, const QString &problem, QString *error)
{
    // On a refusal the setup list is already empty, because the readers clear it, so the replace
    // below leaves a world without devices, as loadWorldFile promises. The log line is written
    // either way, and error may be null.
    if (!parsed) {
        qCCritical(lcSim).noquote() << problem;
        if (error)
            *error = problem;
    }
    // Runs on both paths, so a refused load still replaces the current world.
    World::instance().replace(setups);
    return parsed;
}
} // namespace

bool loadWorldFile(const QString &path, QString *error)
{
    QList<DeviceSetup> setups;
    QString problem;
    // The path itself names the source in the refusal text.
    const bool parsed = readWorldFile(path, &setups, &problem);
    return adopt(parsed, setups, problem, error);
}

bool loadWorldJson(const QByteArray &json, const QString &source, QString *error)
{
    QList<DeviceSetup> setups;
    QString problem;
    // source only labels messages; nothing is read from it.
    const bool parsed = parseWorldJson(json, source, &setups, &problem);
    return adopt(parsed, setups, problem, error);
}

int attach(const DeviceSetup &setup)
{
    return World::instance().attach(setup);
}
void detach(int deviceId)
{
    World::instance().detach(deviceId);
}
int addDeviceChangeListener(DeviceChangeListener listener)
{
    return World::instance().addDeviceChangeListener(std::move(listener));
}
void removeDeviceChangeListener(int token)
{
    World::instance().removeDeviceChangeListener(token);
}
QList<int> attachedDevices()
{
    return World::instance().attachedDevices();
}
QList<DeviceSetup> attachedDeviceSetups()
{
    return World::instance().attachedDeviceSetups();
}
DeviceSetup device(int deviceId)
{
    return World::instance().device(deviceId);
}

void setFailOpen(int deviceId, bool fail)
{
    // The flag is copied into the change, which the world applies to the device with that id.
    World::instance().changeDevice(deviceId, [=](SimDevice &device) { device.setFailOpen(fail); });
}

void setSilentReads(int deviceId, bool silent)
{
    World::instance().changeDevice(deviceId,
                                   [=](SimDevice &device) { device.setSilentReads(silent); });
}

void setCurrentFormatAnswer(int deviceId, const InputFormat &answer)
{
    // answer is captured by reference, unlike the copied values in the neighbouring setters.
    World::instance().changeDevice(
        deviceId, [&](SimDevice &device) { device.setCurrentFormatAnswer(answer); });
}

void setBootLoader(int deviceId, bool bootLoader)
{
    World::instance().changeDevice(deviceId,
                                   [=](SimDevice &device) { device.setBootLoader(bootLoader); });
}

void setProperty(int deviceId, uint32_t property, uint32_t value)
{
    World::instance().changeDevice(
        deviceId, [=](SimDevice &device) { device.setRawProperty(property, value); });
}

uint32_t property(int deviceId, uint32_t property)
{
    // readDevice hands back whatever the lambda returns for that device.
    return World::instance().readDevice<uint32_t>(
        deviceId, [=](const SimDevice &device) { return device.property(property); });
}

void setBuffer(int deviceId, uint32_t property, const QByteArray &bytes)
{
    World::instance().changeDevice(
        deviceId, [&](SimDevice &device) { device.setRawBuffer(property, bytes); });
}

QByteArray buffer(int deviceId, uint32_t property)
{
    return World::instance().readDevice<QByteArray>(
        deviceId, [=](const SimDevice &device) { return device.buffer(property); });
}

QByteArray edidSlot(int deviceId, int slot)
{
    // slot is passed on as given, 1 to 4 per the header.
    return World::instance().readDevice<QByteArray>(
        deviceId, [=](const SimDevice &device) { return device.edidSlot(slot); });
}

void fireFormatChanged(int deviceId, const InputFormat &format)
{
    // The fire and deliver calls hand the work to the world, which runs the callbacks on its own
    // threads and returns once they have run.
    World::instance().fireFormatChanged(deviceId, format);
}

void fireNoSignal(int deviceId)
{
    World::instance().fireNoSignal(deviceId);
}
void fireSignalRemoved(int deviceId)
{
    World::instance().fireSignalRemoved(deviceId);
}

void deliverVideoBuffer(int deviceId, const QByteArray &frame, double sampleTime)
{
    World::instance().deliverVideoBuffer(deviceId, frame, sampleTime);
}

void deliverAudioBuffer(int deviceId, const QByteArray &samples, double sampleTime)
{
    World::instance().deliverAudioBuffer(deviceId, samples, sampleTime);
}

bool recoverBootLoaderDevice(int vendorId, int productId, const QByteArray &imagePath)
{
    // The vendor and product ids and the image path are passed on unchanged; the result is the
    // world's.
    return World::instance().recoverBootLoaderDevice(vendorId, productId, imagePath);
}

QList<JournalEntry> journal()
{
    return World::instance().journal();
}
void clearJournal()
{
    World::instance().clearJournal();
}
void keepJournalInMemory(int calls)
{
    // The limit is kept in the world and outlasts reset and clear.
    World::instance().keepJournalInMemory(calls);
}
void journalAudioLevelBuffers(bool withBytes)
{
    World::instance().journalAudioLevelBuffers(withBytes);
}
int openHandleCount()
{
    return World::instance().openHandleCount();
}

} // namespace qcapsim
