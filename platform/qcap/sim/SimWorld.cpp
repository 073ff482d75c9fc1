// The world itself: its devices, reset and loading, the journal, and the
// lookup of a handle's device that every library call starts with.
#include "SimWorld.h"

#include "DeviceDefaults.h"
#include "SimLog.h"
#include "WorldFile.h"

Q_LOGGING_CATEGORY(lcSim, "vexon.sim")

namespace qcapsim {

World &World::instance()
{
    // A function-local static is built once, on the first call, and C++ makes concurrent first
    // calls wait for that construction.
    static World world;
    return world;
}

World::World()
{
    // The Locked helpers expect the mutex to be held, so the constructor takes it like any other
    // entry point.
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked();
    loadFromEnvironmentLocked();
}

World::~World() = default;

void World::resetLocked()
{
    m_devices.clear();
    // Open handles go with the devices, so a handle from the old world looks unknown from now on.
    m_handles.clear();
    // Ids restart at 0, so each new world numbers its devices from 0 again.
    m_nextDeviceId = 0;
    m_followed = FollowedFile();
    // A new generation lets tasks queued for the earlier world, such as firmware steps, locks
    // after open and file polls, see that they are stale and do nothing.
    ++m_generation;
    m_journal.restart();
}

void World::loadFromEnvironmentLocked()
{
    const QString path = qEnvironmentVariable("VEXON_SIM_WORLD");
    // With no world file named, the built-in default devices are attached.
    if (path.isEmpty()) {
        for (const DeviceSetup &setup : defaultWorld())
            attachLocked(setup);
        return;
    }
    FollowedFile file(path);
    QByteArray content;
    QString error;
    QList<DeviceSetup> setups;
    const bool read =
        readWorldBytes(path, &content, &error) && parseWorldJson(content, path, &setups, &error);
    // The file is followed even when reading or parsing failed, with whatever bytes were read, so
    // it remains the world's file.
    file.setTaken(content);
    followLocked(std::move(file));
    if (!read) {
        // On failure the error is logged and the world stays empty.
        qCCritical(lcSim).noquote() << error;
        return;
    }
    for (const DeviceSetup &setup : setups)
        attachLocked(setup);
}

void World::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked();
    // Unlike clear, reset loads the world from the environment again.
    loadFromEnvironmentLocked();
}

void World::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked();
}

void World::replace(const QList<DeviceSetup> &setups)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Devices attached here are not announced to the change listeners, unlike those attached
    // through attach().
    resetLocked();
    for (const DeviceSetup &setup : setups)
        attachLocked(setup);
}

int World::attachLocked(const DeviceSetup &setup)
{
    // Within one world an id is never handed out twice, even after a detach.
    const int id = m_nextDeviceId++;
    m_devices.emplace(id, SimDevice(setup, id));
    return id;
}

int World::attach(const DeviceSetup &setup)
{
    DeviceChange arrival;
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = attachLocked(setup);
        // Path and serial are read back from the attached device, so they are the completed
        // values.
        const DeviceSetup attached = m_devices.at(id).setup();
        arrival = {DeviceChange::Kind::Arrived, attached.devicePath, attached.serial};
    }
    // Listeners run after the world lock is released, so a listener can call back into the world
    // without blocking on the same mutex.
    announce(arrival);
    return id;
}

void World::detach(int deviceId)
{
    // Signal removed is fired first and outside the lock, while the device still exists, so its
    // open handles still find it and get the callback.
    fireSignalRemoved(deviceId);
    DeviceChange removal;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceId);
        // An unknown id is not announced.
        if (it == m_devices.end())
            return;
        const DeviceSetup detached = it->second.setup();
        removal = {DeviceChange::Kind::Removed, detached.devicePath, detached.serial};
        // The device's handles stay open. deviceOfLocked returns null for them from now on.
        m_devices.erase(it);
    }
    announce(removal);
}

QList<int> World::attachedDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<int> ids;
    for (const auto &entry : m_devices)
        ids << entry.first;
    return ids;
}

QList<DeviceSetup> World::attachedDeviceSetups()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<DeviceSetup> setups;
    for (const auto &entry : m_devices)
        setups << entry.second.setup();
    return setups;
}

DeviceSetup World::device(int deviceId)
{
    // An unknown id reads as a default DeviceSetup.
    return readDevice<DeviceSetup>(deviceId,
                                   [](const SimDevice &device) { return device.setup(); });
}

void World::changeDevice(int deviceId, const std::function<void(SimDevice &)> &change)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceId);
    if (it != m_devices.end())
        change(it->second);
}

QList<JournalEntry> World::journal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_journal.entries();
}

void World::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.clear();
}

void World::keepJournalInMemory(int calls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.keepInMemory(calls);
}

void World::journalAudioLevelBuffers(bool withBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.setAudioLevelBuffers(withBytes);
}

int World::openHandleCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_handles.size());
}

void World::recordLocked(const QString &function, int deviceId, QList<qlonglong> values,
                         QByteArray bytes)
{
    if (!m_journal.isRecording())
        return;
    m_journal.append({function, deviceId, std::move(values), std::move(bytes)});
}

void World::record(const JournalEntry &entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_journal.isRecording())
        m_journal.append(entry);
}

void World::recordAudioLevel(QList<qlonglong> values, const uint8_t *buffer, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The buffer's bytes are journaled only when a buffer was passed and the journal was told to
    // keep them.
    const bool withBytes = buffer && m_journal.keepsAudioLevelBuffers();
    // The call is not tied to a handle, so it is journaled with device id -1.
    recordLocked(QStringLiteral("QCAP_GET_AUDIO_BUFFER_VOLUME_DB"), -1, std::move(values),
                 withBytes ? QByteArray(reinterpret_cast<const char *>(buffer), int(length))
                           : QByteArray());
}

SimDevice *World::deviceOfLocked(void *handle, int *deviceId)
{
    *deviceId = -1;
    // The handle pointer itself is the map key.
    auto open = m_handles.find(reinterpret_cast<HandleKey>(handle));
    if (open == m_handles.end())
        return nullptr;
    *deviceId = open->second.deviceId;
    auto device = m_devices.find(*deviceId);
    return device == m_devices.end() ? nullptr : &device->second;
}

} // namespace qcapsim
