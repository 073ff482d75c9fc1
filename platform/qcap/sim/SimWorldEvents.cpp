// Events: callbacks delivered to the open handles of a device on the world
// thread, the lock that follows an open, and the events tests fire.
#include "SimWorld.h"

namespace qcapsim {

void World::deliver(HandleKey key, const Pick &pick)
{
    std::function<void()> call;
    HandleKey outer = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto handle = m_handles.find(key);
        // The handle may have been closed since its key was collected, and then nothing is
        // delivered.
        if (handle == m_handles.end())
            return;
        auto device = m_devices.find(handle->second.deviceId);
        if (device == m_devices.end())
            return;
        // pick runs under the lock, so it may change world state, such as starting or stopping
        // streams or marking lockDue, together with choosing the call.
        call = pick(handle->second, device->second, pointerOf(key));
        if (!call)
            return;
        // The outer in-flight key is saved so that a delivery nested inside a callback restores it
        // afterwards.
        outer = m_inFlight;
        m_inFlight = key;
    }
    // The callback runs without the lock, so it can make library calls, which take the lock
    // themselves.
    call();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight = outer; // a callback may itself fire an event
    }
    // This wakes any thread waiting on m_deliveryDone for an in-flight callback to finish.
    m_deliveryDone.notify_all();
}

void World::deliverToDevice(int deviceId, const Pick &pick)
{
    std::vector<HandleKey> keys;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keys are collected under the lock and delivered one at a time, and deliver looks each
        // handle up again.
        for (const auto &entry : m_handles)
            if (entry.second.deviceId == deviceId)
                keys.push_back(entry.first);
    }
    for (HandleKey key : keys)
        deliver(key, pick);
}

namespace {
std::function<void()> formatChangedCall(PF_FORMAT_CHANGED_CALLBACK callback, void *user,
                                        void *handle, const SimDevice &device)
{
    if (!callback)
        return {};
    const InputFormat format = device.input();
    const uint32_t audioInput = device.audioInput();
    // Format and audio input are copied when the call is chosen, not when it runs.
    return [=] {
        callback(handle, 0, audioInput, format.width, format.height, format.interlaced,
                 format.frameRate, format.audioChannels, format.audioBitsPerSample,
                 format.audioSampleRate, user);
    };
}
} // namespace

void World::fireFormatChanged(int deviceId, const InputFormat &format)
{
    // runAndWait blocks until the task has run, which keeps the by-reference captures valid.
    m_thread.runAndWait([&] {
        // setInput also marks the signal present.
        changeDevice(deviceId, [&](SimDevice &device) { device.setInput(format); });
        deliverToDevice(deviceId, [this](const OpenHandle &open, SimDevice &device, void *handle) {
            auto call = formatChangedCall(open.callbacks.formatChanged,
                                          open.callbacks.formatChangedData, handle, device);
            // The stream is restarted only for handles that have a format-changed callback.
            if (call)
                startStreamLocked(reinterpret_cast<HandleKey>(handle), device);
            return call;
        });
    });
}

void World::fireNoSignal(int deviceId)
{
    fireInputEvent(deviceId, &Callbacks::noSignal, &Callbacks::noSignalData);
}

void World::fireSignalRemoved(int deviceId)
{
    fireInputEvent(deviceId, &Callbacks::signalRemoved, &Callbacks::signalRemovedData);
}

void World::fireInputEvent(int deviceId, InputEventCallback Callbacks::*callbackMember,
                           void *Callbacks::*dataMember)
{
    m_thread.runAndWait([&] {
        deliverToDevice(
            deviceId,
            [&](const OpenHandle &open, SimDevice &device, void *handle) -> std::function<void()> {
                // The stream stops for every handle of the device, including those without a
                // registered callback.
                stopStreamLocked(reinterpret_cast<HandleKey>(handle));
                const InputEventCallback callback = open.callbacks.*callbackMember;
                if (!callback)
                    return {};
                const uint32_t audioInput = device.audioInput();
                void *user = open.callbacks.*dataMember;
                return [=] { callback(handle, 0, audioInput, user); };
            });
    });
}

void World::deliverVideoBuffer(int deviceId, const QByteArray &frame, double sampleTime)
{
    deliverPreviewBuffer(deviceId, frame, sampleTime, &Callbacks::videoPreview,
                         &Callbacks::videoPreviewData);
}

void World::deliverAudioBuffer(int deviceId, const QByteArray &samples, double sampleTime)
{
    deliverPreviewBuffer(deviceId, samples, sampleTime, &Callbacks::audioPreview,
                         &Callbacks::audioPreviewData);
}

void World::deliverPreviewBuffer(int deviceId, const QByteArray &bytes, double sampleTime,
                                 PreviewCallback Callbacks::*callbackMember,
                                 void *Callbacks::*dataMember)
{
    m_thread.runAndWait([&] {
        deliverToDevice(
            deviceId,
            [&](const OpenHandle &open, SimDevice &, void *handle) -> std::function<void()> {
                const PreviewCallback callback = open.callbacks.*callbackMember;
                if (!callback)
                    return {};
                void *user = open.callbacks.*dataMember;
                return [=] {
                    // Each handle's call copies the shared bytes only when it runs.
                    QByteArray copy = bytes; // the callback gets a buffer of its own
                    callback(handle, sampleTime, reinterpret_cast<uint8_t *>(copy.data()),
                             uint32_t(copy.size()), user);
                };
            });
    });
}

void World::lockAfterOpen(HandleKey key, int generation)
{
    deliver(key,
            [this, generation](const OpenHandle &open, SimDevice &device,
                               void *handle) -> std::function<void()> {
                // A lock queued before a reset, or one due on a device without signal, is dropped.
                if (generation != m_generation || !device.hasSignal())
                    return {};
                if (!open.callbacks.formatChanged) {
                    // Nobody listens yet: the registration delivers it.
                    m_handles[reinterpret_cast<HandleKey>(handle)].lockDue = true;
                    return {};
                }
                // The stream starts only when the format-changed callback will also be delivered.
                startStreamLocked(reinterpret_cast<HandleKey>(handle), device);
                return formatChangedCall(open.callbacks.formatChanged,
                                         open.callbacks.formatChangedData, handle, device);
            });
}

} // namespace qcapsim
