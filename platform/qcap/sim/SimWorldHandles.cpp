// Handles: opening and closing devices and registering the callbacks.
#include "SimWorld.h"

namespace qcapsim {

namespace {
// Delay between opening a device that locks on open and posting its lock.
constexpr std::chrono::milliseconds LockDelay(50);
} // namespace

// Counts from 0 among the devices not in the boot loader that open as the model. Example: such
// devices with ids 3, 5 and 8 and deviceNumber 1 give id 5. A device that fails to open ends the
// search; the next one is not tried. Every call is recorded, a failed one with device -1.
QRESULT World::create(const char *modelName, uint32_t deviceNumber, void **device, QBOOL thumbDraw,
                      QBOOL maintainAspectRatio)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null model name becomes an empty name.
    const QByteArray model = modelName ? QByteArray(modelName) : QByteArray();
    int opened = -1;
    uint32_t index = 0;
    for (const auto &entry : m_devices) {
        if (entry.second.inBootLoader() || !entry.second.opensAs(model))
            continue;
        if (index++ == deviceNumber) {
            if (!entry.second.failsToOpen())
                opened = entry.first;
            break;
        }
    }
    recordLocked(QStringLiteral("QCAP_CREATE"), opened,
                 {qlonglong(deviceNumber), thumbDraw, maintainAspectRatio}, model);
    if (opened < 0 || !device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    // Keys grow by 0x10 with each create and are not reused here, so a destroyed handle's pointer
    // never refers to a later handle.
    const HandleKey key = m_nextHandle;
    m_nextHandle += 0x10;
    m_handles[key].deviceId = opened;
    *device = pointerOf(key);
    if (m_devices.at(opened).locksOnOpen()) {
        const int generation = m_generation;
        m_thread.post([=] { lockAfterOpen(key, generation); }, LockDelay);
    }
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::destroy(void *handle)
{
    // A unique_lock is needed because the wait below releases and retakes m_mutex.
    std::unique_lock<std::mutex> lock(m_mutex);
    const HandleKey key = reinterpret_cast<HandleKey>(handle);
    auto open = m_handles.find(key);
    recordLocked(QStringLiteral("QCAP_DESTROY"),
                 open == m_handles.end() ? -1 : open->second.deviceId, {});
    if (open == m_handles.end())
        return QCAP_RS_ERROR_INVALID_DEVICE;
    // The handle is erased before the wait, so it is already gone while an in-flight callback of
    // it finishes.
    m_handles.erase(open);
    // A callback of this handle that already started must finish before we
    // return; a destroy from inside that very callback cannot wait for itself.
    if (!m_thread.isCurrentThread())
        m_deliveryDone.wait(lock, [&] { return m_inFlight != key; });
    return QCAP_RS_SUCCESSFUL;
}

// The member pointers choose which callback and which user-data field of the handle are set. Each
// call is recorded under `function`, with device -1 for an unknown handle. A null callback is
// stored like any other.
template <typename Callback>
QRESULT World::registerCallback(const char *function, void *handle, Callback callback, void *user,
                                Callback Callbacks::*slot, void *Callbacks::*data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const HandleKey key = reinterpret_cast<HandleKey>(handle);
    auto open = m_handles.find(key);
    recordLocked(QString::fromLatin1(function),
                 open == m_handles.end() ? -1 : open->second.deviceId, {});
    if (open == m_handles.end())
        return QCAP_RS_ERROR_INVALID_DEVICE;
    open->second.callbacks.*slot = callback;
    open->second.callbacks.*data = user;
    return QCAP_RS_SUCCESSFUL;
}

// If the handle's lock is still due and a non-null callback arrives, the lock is posted at once
// with no delay. Clearing lockDue makes this happen only once. m_mutex is taken again here because
// registerCallback releases it on return.
QRESULT World::registerFormatChanged(void *handle, PF_FORMAT_CHANGED_CALLBACK callback, void *user)
{
    const QRESULT result =
        registerCallback("QCAP_REGISTER_FORMAT_CHANGED_CALLBACK", handle, callback, user,
                         &Callbacks::formatChanged, &Callbacks::formatChangedData);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto open = m_handles.find(reinterpret_cast<HandleKey>(handle));
    if (open != m_handles.end() && open->second.lockDue && callback) {
        open->second.lockDue = false;
        const HandleKey key = open->first;
        const int generation = m_generation;
        m_thread.post([=] { lockAfterOpen(key, generation); });
    }
    return result;
}

QRESULT World::registerNoSignal(void *handle, PF_NO_SIGNAL_DETECTED_CALLBACK callback, void *user)
{
    return registerCallback("QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK", handle, callback, user,
                            &Callbacks::noSignal, &Callbacks::noSignalData);
}

QRESULT World::registerSignalRemoved(void *handle, PF_SIGNAL_REMOVED_CALLBACK callback, void *user)
{
    return registerCallback("QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK", handle, callback, user,
                            &Callbacks::signalRemoved, &Callbacks::signalRemovedData);
}

QRESULT World::registerVideoPreview(void *handle, PF_VIDEO_PREVIEW_CALLBACK callback, void *user)
{
    return registerCallback("QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK", handle, callback, user,
                            &Callbacks::videoPreview, &Callbacks::videoPreviewData);
}

QRESULT World::registerAudioPreview(void *handle, PF_AUDIO_PREVIEW_CALLBACK callback, void *user)
{
    return registerCallback("QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK", handle, callback, user,
                            &Callbacks::audioPreview, &Callbacks::audioPreviewData);
}

} // namespace qcapsim
