// The simulated device world: attached devices, open handles, the journal and
// the world thread on which callbacks run. One instance per process, shared by
// the library calls, the control functions and the recovery stand-in.
//
// Its parts live in files of their own: SimWorld.cpp (devices, reset, journal),
// SimWorldHandles.cpp (opening, closing, callback registration),
// SimWorldDeviceCalls.cpp (the calls on an open device), SimWorldEvents.cpp
// (callback delivery), SimWorldStreaming.cpp, SimWorldFirmware.cpp and
// SimWorldFollow.cpp (following the world file, announcing devices).
#pragma once

#include "FollowedFile.h"
#include "Journal.h"
#include "SimDevice.h"
#include "TestSignal.h"
#include "WorldThread.h"
#include "qcap.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace qcapsim {

class World
{
public:
    static World &instance();

    // Control
    void reset();
    void clear();
    // Replaces the devices (and handles and journal) with these.
    void replace(const QList<DeviceSetup> &setups);
    int attach(const DeviceSetup &setup);
    void detach(int deviceId);
    QList<int> attachedDevices();
    QList<DeviceSetup> attachedDeviceSetups();
    DeviceSetup device(int deviceId);
    int addDeviceChangeListener(DeviceChangeListener listener);
    void removeDeviceChangeListener(int token);
    // Runs `change` on the device under the lock; does nothing for an unknown id.
    void changeDevice(int deviceId, const std::function<void(SimDevice &)> &change);
    // Reads through `read` under the lock; an unknown id reads as a default value.
    template <typename T>
    T readDevice(int deviceId, const std::function<T(const SimDevice &)> &read)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceId);
        return it == m_devices.end() ? T() : read(it->second);
    }
    void fireFormatChanged(int deviceId, const InputFormat &format);
    void fireNoSignal(int deviceId);
    void fireSignalRemoved(int deviceId);
    void deliverVideoBuffer(int deviceId, const QByteArray &frame, double sampleTime);
    void deliverAudioBuffer(int deviceId, const QByteArray &samples, double sampleTime);
    bool recoverBootLoaderDevice(int vendorId, int productId, const QByteArray &imagePath);
    QList<JournalEntry> journal();
    void clearJournal();
    void keepJournalInMemory(int calls);
    void journalAudioLevelBuffers(bool withBytes);
    int openHandleCount();

    // Library calls (qcap.h)
    void record(const JournalEntry &entry);
    // The audio level call: its values, and the buffer's bytes only when asked for.
    void recordAudioLevel(QList<qlonglong> values, const uint8_t *buffer, uint32_t length);
    QRESULT create(const char *modelName, uint32_t deviceNumber, void **device, QBOOL thumbDraw,
                   QBOOL maintainAspectRatio);
    QRESULT destroy(void *handle);
    QRESULT registerFormatChanged(void *handle, PF_FORMAT_CHANGED_CALLBACK callback, void *user);
    QRESULT registerNoSignal(void *handle, PF_NO_SIGNAL_DETECTED_CALLBACK callback, void *user);
    QRESULT registerSignalRemoved(void *handle, PF_SIGNAL_REMOVED_CALLBACK callback, void *user);
    QRESULT registerVideoPreview(void *handle, PF_VIDEO_PREVIEW_CALLBACK callback, void *user);
    QRESULT registerAudioPreview(void *handle, PF_AUDIO_PREVIEW_CALLBACK callback, void *user);
    QRESULT queryDeviceCap(void *handle, uint32_t *capability, char *devicePath, uint32_t *vendorId,
                           uint32_t *productId);
    QRESULT getProperty(void *handle, uint32_t property, uint32_t *value);
    QRESULT setProperty(void *handle, uint32_t property, uint32_t value);
    QRESULT getPropertyEx(void *handle, uint32_t property, uint8_t *data, uint32_t size);
    QRESULT setPropertyEx(void *handle, uint32_t property, const uint8_t *data, uint32_t size);
    QRESULT getAudioInput(void *handle, uint32_t *input);
    QRESULT setAudioInput(void *handle, uint32_t input);
    QRESULT currentInputFormat(void *handle, uint32_t *colourSpace, uint32_t *width,
                               uint32_t *height, QBOOL *interlaced, double *frameRate);

private:
    struct Callbacks
    {
        PF_FORMAT_CHANGED_CALLBACK formatChanged = nullptr;
        void *formatChangedData = nullptr;
        PF_NO_SIGNAL_DETECTED_CALLBACK noSignal = nullptr;
        void *noSignalData = nullptr;
        PF_SIGNAL_REMOVED_CALLBACK signalRemoved = nullptr;
        void *signalRemovedData = nullptr;
        PF_VIDEO_PREVIEW_CALLBACK videoPreview = nullptr;
        void *videoPreviewData = nullptr;
        PF_AUDIO_PREVIEW_CALLBACK audioPreview = nullptr;
        void *audioPreviewData = nullptr;
    };
    struct OpenHandle
    {
        int deviceId = -1;
        Callbacks callbacks;
        bool lockDue = false; // the device locked before "format changed" was registered
        int streamSerial = 0; // every lock and unlock ends the ticks of the stream before
    };
    struct Stream;
    // "No signal" and "signal removed" callbacks share one signature.
    using InputEventCallback = PF_NO_SIGNAL_DETECTED_CALLBACK;
    static_assert(std::is_same_v<PF_NO_SIGNAL_DETECTED_CALLBACK, PF_SIGNAL_REMOVED_CALLBACK>);
    // So do the video and audio preview callbacks.
    using PreviewCallback = PF_VIDEO_PREVIEW_CALLBACK;
    static_assert(std::is_same_v<PF_VIDEO_PREVIEW_CALLBACK, PF_AUDIO_PREVIEW_CALLBACK>);
    using HandleKey = uintptr_t;
    // Chooses, under the lock, the call to make for one handle; empty for none.
    using Pick = std::function<std::function<void()>(const OpenHandle &, SimDevice &, void *)>;

    World();
    ~World();

    void fireInputEvent(int deviceId, InputEventCallback Callbacks::*callbackMember,
                        void *Callbacks::*dataMember);
    void deliverPreviewBuffer(int deviceId, const QByteArray &bytes, double sampleTime,
                              PreviewCallback Callbacks::*callbackMember,
                              void *Callbacks::*dataMember);

    void resetLocked();
    void loadFromEnvironmentLocked();
    // World file following (SimWorldFollow.cpp): the world thread looks at the
    // file every poll interval while the world of this generation lasts.
    void followLocked(FollowedFile file);
    void pollFollowedFile(int generation);
    void adoptFollowedWorld(const QList<DeviceSetup> &setups);
    void changeInput(int deviceId, const DeviceSetup &setup);
    void announce(const DeviceChange &change);
    int attachLocked(const DeviceSetup &setup);
    static void *pointerOf(HandleKey key) { return reinterpret_cast<void *>(key); }
    // The handle's device, or null for an unknown handle or a detached device.
    SimDevice *deviceOfLocked(void *handle, int *deviceId);
    void recordLocked(const QString &function, int deviceId, QList<qlonglong> values,
                      QByteArray bytes = {});
    // World thread only: runs pick's call for each open handle of the device.
    void deliverToDevice(int deviceId, const Pick &pick);
    void deliver(HandleKey key, const Pick &pick);
    void lockAfterOpen(HandleKey key, int generation);
    // Streaming (SimWorldStreaming.cpp), under the lock: a lock (re)starts the
    // handle's stream in the device's input format, an unlock ends it.
    void startStreamLocked(HandleKey key, const SimDevice &device);
    void stopStreamLocked(HandleKey key);
    // World thread only: one video or audio buffer of a stream, then the next tick.
    void streamTick(HandleKey key, int serial, const std::shared_ptr<Stream> &stream, bool video,
                    WorldThread::Clock::time_point due);
    void stepFirmwareUpdate(int deviceId, int updateSerial, int generation);
    // Reads the image a device is programmed with and journals its size and
    // SHA-256 digest as "SIM_FIRMWARE_READ"; false when it cannot be read.
    bool readFirmwareLocked(int deviceId, const QByteArray &localPath);
    template <typename Callback>
    QRESULT registerCallback(const char *function, void *handle, Callback callback, void *user,
                             Callback Callbacks::*slot, void *Callbacks::*data);

    std::mutex m_mutex;
    std::condition_variable m_deliveryDone;
    std::map<int, SimDevice> m_devices; // by world id, in attach order
    int m_nextDeviceId = 0;
    std::map<HandleKey, OpenHandle> m_handles;
    SharedTestPictures m_pictures;    // of the streams; used under the lock
    HandleKey m_nextHandle = 0x10000; // never reused, so a stale handle stays unknown
    HandleKey m_inFlight = 0;         // handle whose callback runs right now
    int m_generation = 0;             // tells tasks of an earlier world from current ones
    Journal m_journal;
    FollowedFile m_followed;     // the world file, while the world came from one
    std::mutex m_listenersMutex; // held while listeners run, so none goes away mid-call
    std::map<int, DeviceChangeListener> m_listeners;
    int m_nextListener = 0;
    WorldThread m_thread; // last: stops before the state it touches goes away
};

} // namespace qcapsim
