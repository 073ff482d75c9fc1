// Following the world file: the devices it lists are plugged in and unplugged
// as the file changes, and every arrival and removal is announced.
#include "SimWorld.h"

#include "SimLog.h"
#include "WorldFile.h"

namespace qcapsim {

namespace {
// Each poll posts the next one this long after it ends, so changes to the followed file are
// noticed within about this time.
constexpr std::chrono::milliseconds PollInterval(200);

// Every video and audio field listed here counts: a change in any one of them makes changeInput
// report a format change.
bool sameInput(const InputFormat &a, const InputFormat &b)
{
    return a.colourSpace == b.colourSpace && a.width == b.width && a.height == b.height &&
           a.interlaced == b.interlaced && a.frameRate == b.frameRate &&
           a.audioChannels == b.audioChannels && a.audioBitsPerSample == b.audioBitsPerSample &&
           a.audioSampleRate == b.audioSampleRate;
}
} // namespace

// Replaces whatever file was followed and starts polling it one interval later. The poll carries
// the current generation, so it stops rescheduling once m_generation moves on.
void World::followLocked(FollowedFile file)
{
    m_followed = std::move(file);
    const int generation = m_generation;
    m_thread.post([=] { pollFollowedFile(generation); }, PollInterval);
}

void World::pollFollowedFile(int generation)
{
    std::optional<QByteArray> content;
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A poll from an older generation ends here without posting another, which is how
        // following stops.
        if (generation != m_generation)
            return;
        // One byte beyond MaximumWorldFileSize is asked for, so a file over the limit cannot be
        // mistaken for one exactly at it.
        content = m_followed.changedContent(MaximumWorldFileSize + 1);
        path = m_followed.path();
    }
    // Parsing and adopting run with m_mutex released: adoptFollowedWorld and the calls it makes
    // take that lock themselves. A file that fails to parse leaves the devices as they are, and
    // polling goes on.
    if (content) {
        QList<DeviceSetup> setups;
        QString error;
        if (parseWorldJson(*content, path, &setups, &error))
            adoptFollowedWorld(setups);
        else
            qCCritical(lcSim).noquote() << error;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation == m_generation)
        m_thread.post([=] { pollFollowedFile(generation); }, PollInterval);
}

// Devices are told apart by their serial text; two with the same serial pair
// up in attach order.
void World::adoptFollowedWorld(const QList<DeviceSetup> &setups)
{
    // Attached devices not yet paired with a setup from the file; whatever remains after the loop
    // is detached.
    std::vector<std::pair<int, QByteArray>> unmatched; // world id, serial text
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &entry : m_devices)
            unmatched.emplace_back(entry.first, entry.second.setup().serial);
    }
    QList<DeviceSetup> arriving;
    for (const DeviceSetup &setup : setups) {
        const QByteArray serial = SimDevice(setup, -1).setup().serial;
        auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                  [&](const auto &attached) { return attached.second == serial; });
        if (match == unmatched.end()) {
            arriving << setup;
            continue;
        }
        // Example: attached serials A (id 1), A (id 2) and B, and the file lists A and C. The
        // first A pairs with id 1 and only has its input compared, C arrives, and id 2 and B are
        // detached.
        changeInput(match->first, setup);
        unmatched.erase(match);
    }
    // Removals come before arrivals, so a device that leaves and one that joins in the same change
    // are never attached at the same time.
    for (const auto &gone : unmatched)
        detach(gone.first);
    for (const DeviceSetup &setup : arriving)
        attach(setup);
}

void World::changeInput(int deviceId, const DeviceSetup &setup)
{
    const auto [hadSignal, input] =
        readDevice<std::pair<bool, InputFormat>>(deviceId, [](const SimDevice &device) {
            return std::make_pair(device.hasSignal(), device.input());
        });
    // A signal that appears, or one whose format differs, is reported as a format change. A signal
    // that goes away is dropped on the device first and then reported. If there was no signal
    // before and none now, nothing is reported.
    if (setup.hasSignal && (!hadSignal || !sameInput(input, setup.input))) {
        fireFormatChanged(deviceId, setup.input);
    } else if (!setup.hasSignal && hadSignal) {
        changeDevice(deviceId, [](SimDevice &device) { device.loseSignal(); });
        fireNoSignal(deviceId);
    }
}

// Tokens go up by one for each listener and are not handed out again here, so removing with an old
// token does nothing.
int World::addDeviceChangeListener(DeviceChangeListener listener)
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    const int token = m_nextListener++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void World::removeDeviceChangeListener(int token)
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    m_listeners.erase(token);
}

// Listeners are called with m_listenersMutex held, so a listener must not add or remove listeners
// from inside its call.
void World::announce(const DeviceChange &change)
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    for (const auto &entry : m_listeners)
        entry.second(change);
}

} // namespace qcapsim
