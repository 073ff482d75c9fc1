#include "SimWorld.h"

#include "DeviceDefaults.h"
#include "DeviceProperties.h"
#include "SimLog.h"
#include "WorldFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcSim, "vexon.sim")

namespace qcapsim {

namespace {
constexpr std::chrono::milliseconds LockDelay(50);
constexpr uint32_t DevicePathCapacity = 260;

// The library reads no image larger than this.
constexpr qint64 LargestFirmwareFile = 64 * 1024 * 1024;

// The content of the regular file at the local 8-bit path, if it can be read.
std::optional<QByteArray> firmwareContent(const QByteArray &localPath)
{
    const QString path = QString::fromLocal8Bit(localPath);
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.read(LargestFirmwareFile + 1);
    if (file.error() != QFileDevice::NoError || content.size() > LargestFirmwareFile)
        return std::nullopt;
    return content;
}

QByteArray bytesOf(const void *data, uint32_t size)
{
    return data ? QByteArray(static_cast<const char *>(data), int(size)) : QByteArray();
}

// What a device's faults answer a write to property with, before it is carried
// out; none when the write goes ahead.
std::optional<QRESULT> faultedWrite(const SimDevice &device, uint32_t property)
{
    if (device.failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device.ignoresWritesTo(property))
        return QCAP_RS_SUCCESSFUL;
    return std::nullopt;
}
} // namespace

World &World::instance()
{
    static World world;
    return world;
}

World::World()
{
    std::lock_guard<std::mutex> lock(mutex_);
    resetLocked();
    loadFromEnvironmentLocked();
}

World::~World() = default;

void World::resetLocked()
{
    devices_.clear();
    handles_.clear();
    nextDeviceId_ = 0;
    ++generation_;
    journal_.restart();
}

void World::loadFromEnvironmentLocked()
{
    const QString path = qEnvironmentVariable("VEXON_SIM_WORLD");
    if (path.isEmpty()) {
        for (const DeviceSetup &setup : defaultWorld())
            attachLocked(setup);
        return;
    }
    QString error;
    QList<DeviceSetup> setups;
    if (!readWorldFile(path, &setups, &error)) {
        qCCritical(lcSim).noquote() << error;
        return;
    }
    for (const DeviceSetup &setup : setups)
        attachLocked(setup);
}

void World::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    resetLocked();
    loadFromEnvironmentLocked();
}

void World::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    resetLocked();
}

void World::replace(const QList<DeviceSetup> &setups)
{
    std::lock_guard<std::mutex> lock(mutex_);
    resetLocked();
    for (const DeviceSetup &setup : setups)
        attachLocked(setup);
}

int World::attachLocked(const DeviceSetup &setup)
{
    const int id = nextDeviceId_++;
    devices_.emplace(id, SimDevice(setup, id));
    return id;
}

int World::attach(const DeviceSetup &setup)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return attachLocked(setup);
}

void World::detach(int deviceId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.erase(deviceId);
}

QList<int> World::attachedDevices()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QList<int> ids;
    for (const auto &entry : devices_)
        ids << entry.first;
    return ids;
}

QList<DeviceSetup> World::attachedDeviceSetups()
{
    std::lock_guard<std::mutex> lock(mutex_);
    QList<DeviceSetup> setups;
    for (const auto &entry : devices_)
        setups << entry.second.setup();
    return setups;
}

DeviceSetup World::device(int deviceId)
{
    return readDevice<DeviceSetup>(deviceId,
                                   [](const SimDevice &device) { return device.setup(); });
}

void World::changeDevice(int deviceId, const std::function<void(SimDevice &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = devices_.find(deviceId);
    if (it != devices_.end())
        change(it->second);
}

QList<JournalEntry> World::journal()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.entries();
}

void World::clearJournal()
{
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.clear();
}

int World::openHandleCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(handles_.size());
}

bool World::recoverBootLoaderDevice(int vendorId, int productId, const QByteArray &imagePath)
{
    std::lock_guard<std::mutex> lock(mutex_);
    recordLocked(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"), -1, {vendorId, productId},
                 imagePath);
    for (auto &entry : devices_) {
        if (!entry.second.inBootLoader())
            continue;
        if (!entry.second.recoverable() || !readFirmwareLocked(entry.first, imagePath))
            return false;
        entry.second.setBootLoader(false);
        return true;
    }
    return false;
}

bool World::readFirmwareLocked(int deviceId, const QByteArray &localPath)
{
    const std::optional<QByteArray> content = firmwareContent(localPath);
    if (!content)
        return false;
    recordLocked(QStringLiteral("SIM_FIRMWARE_READ"), deviceId, {content->size()},
                 QCryptographicHash::hash(*content, QCryptographicHash::Sha256));
    return true;
}

// --- events -------------------------------------------------------------------

void World::deliver(HandleKey key, const Pick &pick)
{
    std::function<void()> call;
    HandleKey outer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto handle = handles_.find(key);
        if (handle == handles_.end())
            return;
        auto device = devices_.find(handle->second.deviceId);
        if (device == devices_.end())
            return;
        call = pick(handle->second, device->second, pointerOf(key));
        if (!call)
            return;
        outer = inFlight_;
        inFlight_ = key;
    }
    call();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inFlight_ = outer; // a callback may itself fire an event
    }
    deliveryDone_.notify_all();
}

void World::deliverToDevice(int deviceId, const Pick &pick)
{
    std::vector<HandleKey> keys;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto &entry : handles_)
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
    return [=] {
        callback(handle, 0, audioInput, format.width, format.height, format.interlaced,
                 format.frameRate, format.audioChannels, format.audioBitsPerSample,
                 format.audioSampleRate, user);
    };
}
} // namespace

void World::fireFormatChanged(int deviceId, const InputFormat &format)
{
    thread_.runAndWait([&] {
        changeDevice(deviceId, [&](SimDevice &device) { device.setInput(format); });
        deliverToDevice(deviceId, [this](const OpenHandle &open, SimDevice &device, void *handle) {
            auto call = formatChangedCall(open.callbacks.formatChanged,
                                          open.callbacks.formatChangedData, handle, device);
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
    thread_.runAndWait([&] {
        deliverToDevice(
            deviceId,
            [&](const OpenHandle &open, SimDevice &device, void *handle) -> std::function<void()> {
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
    thread_.runAndWait([&] {
        deliverToDevice(
            deviceId,
            [&](const OpenHandle &open, SimDevice &, void *handle) -> std::function<void()> {
                const auto callback = open.callbacks.videoPreview;
                if (!callback)
                    return {};
                void *user = open.callbacks.videoPreviewData;
                return [=] {
                    QByteArray copy = frame; // the callback gets a buffer of its own
                    callback(handle, sampleTime, reinterpret_cast<uint8_t *>(copy.data()),
                             uint32_t(copy.size()), user);
                };
            });
    });
}

void World::deliverAudioBuffer(int deviceId, const QByteArray &samples, double sampleTime)
{
    thread_.runAndWait([&] {
        deliverToDevice(
            deviceId,
            [&](const OpenHandle &open, SimDevice &, void *handle) -> std::function<void()> {
                const auto callback = open.callbacks.audioPreview;
                if (!callback)
                    return {};
                void *user = open.callbacks.audioPreviewData;
                return [=] {
                    QByteArray copy = samples;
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
                if (generation != generation_)
                    return {};
                if (!open.callbacks.formatChanged) {
                    // Nobody listens yet: the registration delivers it.
                    handles_[reinterpret_cast<HandleKey>(handle)].lockDue = true;
                    return {};
                }
                startStreamLocked(reinterpret_cast<HandleKey>(handle), device);
                return formatChangedCall(open.callbacks.formatChanged,
                                         open.callbacks.formatChangedData, handle, device);
            });
}

void World::stepFirmwareUpdate(int deviceId, int updateSerial, int generation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = devices_.find(deviceId);
    if (generation != generation_ || it == devices_.end() ||
        it->second.firmwareUpdateSerial() != updateSerial)
        return;
    if (it->second.advanceFirmwareUpdate())
        thread_.post([=] { stepFirmwareUpdate(deviceId, updateSerial, generation); },
                     it->second.firmwareStepInterval());
}

// --- library calls ------------------------------------------------------------

void World::recordLocked(const QString &function, int deviceId, QList<qlonglong> values,
                         QByteArray bytes)
{
    journal_.append({function, deviceId, std::move(values), std::move(bytes)});
}

void World::record(const JournalEntry &entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.append(entry);
}

SimDevice *World::deviceOfLocked(void *handle, int *deviceId)
{
    *deviceId = -1;
    auto open = handles_.find(reinterpret_cast<HandleKey>(handle));
    if (open == handles_.end())
        return nullptr;
    *deviceId = open->second.deviceId;
    auto device = devices_.find(*deviceId);
    return device == devices_.end() ? nullptr : &device->second;
}

QRESULT World::create(const char *modelName, uint32_t deviceNumber, void **device, QBOOL thumbDraw,
                      QBOOL maintainAspectRatio)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const QByteArray model = modelName ? QByteArray(modelName) : QByteArray();
    int opened = -1;
    uint32_t index = 0;
    for (const auto &entry : devices_) {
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
    const HandleKey key = nextHandle_;
    nextHandle_ += 0x10;
    handles_[key].deviceId = opened;
    *device = pointerOf(key);
    if (devices_.at(opened).locksOnOpen()) {
        const int generation = generation_;
        thread_.post([=] { lockAfterOpen(key, generation); }, LockDelay);
    }
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::destroy(void *handle)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const HandleKey key = reinterpret_cast<HandleKey>(handle);
    auto open = handles_.find(key);
    recordLocked(QStringLiteral("QCAP_DESTROY"),
                 open == handles_.end() ? -1 : open->second.deviceId, {});
    if (open == handles_.end())
        return QCAP_RS_ERROR_INVALID_DEVICE;
    handles_.erase(open);
    // A callback of this handle that already started must finish before we
    // return; a destroy from inside that very callback cannot wait for itself.
    if (!thread_.isCurrentThread())
        deliveryDone_.wait(lock, [&] { return inFlight_ != key; });
    return QCAP_RS_SUCCESSFUL;
}

template <typename Callback>
QRESULT World::registerCallback(const char *function, void *handle, Callback callback, void *user,
                                Callback Callbacks::*slot, void *Callbacks::*data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const HandleKey key = reinterpret_cast<HandleKey>(handle);
    auto open = handles_.find(key);
    recordLocked(QString::fromLatin1(function), open == handles_.end() ? -1 : open->second.deviceId,
                 {});
    if (open == handles_.end())
        return QCAP_RS_ERROR_INVALID_DEVICE;
    open->second.callbacks.*slot = callback;
    open->second.callbacks.*data = user;
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::registerFormatChanged(void *handle, PF_FORMAT_CHANGED_CALLBACK callback, void *user)
{
    const QRESULT result =
        registerCallback("QCAP_REGISTER_FORMAT_CHANGED_CALLBACK", handle, callback, user,
                         &Callbacks::formatChanged, &Callbacks::formatChangedData);
    std::lock_guard<std::mutex> lock(mutex_);
    auto open = handles_.find(reinterpret_cast<HandleKey>(handle));
    if (open != handles_.end() && open->second.lockDue && callback) {
        open->second.lockDue = false;
        const HandleKey key = open->first;
        const int generation = generation_;
        thread_.post([=] { lockAfterOpen(key, generation); });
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

QRESULT World::queryDeviceCap(void *handle, uint32_t *capability, char *devicePath,
                              uint32_t *vendorId, uint32_t *productId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_QUERY_DEVICE_CAP"), deviceId, {});
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    const QByteArray path = device ? device->devicePath().toLocal8Bit() : QByteArray();
    const QString hardwareId = device ? device->hardwareId() : QString();
    if (capability)
        *capability = 0;
    if (vendorId)
        *vendorId = hardwareId.left(4).toUInt(nullptr, 16);
    if (productId)
        *productId = hardwareId.mid(4, 4).toUInt(nullptr, 16);
    if (devicePath) {
        const uint32_t length = qMin<uint32_t>(uint32_t(path.size()), DevicePathCapacity - 1);
        std::memcpy(devicePath, path.constData(), length);
        devicePath[length] = '\0';
    }
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::getProperty(void *handle, uint32_t property, uint32_t *value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY"), deviceId, {property});
    if (!value)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (device && device->failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    *value = device ? device->property(property) : 0;
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::setProperty(void *handle, uint32_t property, uint32_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY"), deviceId, {property, value});
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    if (const std::optional<QRESULT> answer = faultedWrite(*device, property))
        return *answer;
    if (device->setProperty(property, value)) {
        // The library reads the image when the update starts, as the real one does.
        if (!readFirmwareLocked(deviceId, device->rawBuffer(FirmwarePathProperty))) {
            device->failFirmwareUpdate();
            return QCAP_RS_SUCCESSFUL;
        }
        const int serial = device->firmwareUpdateSerial();
        const int generation = generation_;
        thread_.post([=] { stepFirmwareUpdate(deviceId, serial, generation); },
                     device->firmwareStepInterval());
    }
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::getPropertyEx(void *handle, uint32_t property, uint8_t *data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX"), deviceId, {property, size});
    if (!data && size > 0)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (!device) {
        if (size > 0)
            std::memset(data, 0, size);
        return QCAP_RS_ERROR_INVALID_DEVICE;
    }
    if (device->failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    const QByteArray bytes = device->buffer(property);
    std::memcpy(data, bytes.constData(), qMin<uint32_t>(uint32_t(bytes.size()), size));
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::setPropertyEx(void *handle, uint32_t property, const uint8_t *data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    const QByteArray bytes = bytesOf(data, size);
    recordLocked(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"), deviceId, {property, size},
                 bytes);
    if (!data && size > 0)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    if (const std::optional<QRESULT> answer = faultedWrite(*device, property))
        return *answer;
    return device->setBuffer(property, bytes) ? QCAP_RS_SUCCESSFUL
                                              : QCAP_RS_ERROR_INVALID_PARAMETER;
}

QRESULT World::getAudioInput(void *handle, uint32_t *input)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_AUDIO_INPUT"), deviceId, {});
    if (!input)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (device && device->failsProperty(AudioInputProperty))
        return QCAP_RS_ERROR_GENERAL;
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    *input = device ? device->audioInput() : 0;
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::setAudioInput(void *handle, uint32_t input)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_SET_AUDIO_INPUT"), deviceId, {input});
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    // The library's audio input counts as property 255 for the faults.
    if (const std::optional<QRESULT> answer = faultedWrite(*device, AudioInputProperty))
        return *answer;
    device->setAudioInput(input);
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::currentInputFormat(void *handle, uint32_t *colourSpace, uint32_t *width,
                                  uint32_t *height, QBOOL *interlaced, double *frameRate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT"), deviceId, {});
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    const InputFormat format = device ? device->currentFormat() : InputFormat();
    const bool known = device != nullptr;
    if (colourSpace)
        *colourSpace = known ? format.colourSpace : 0;
    if (width)
        *width = known ? format.width : 0;
    if (height)
        *height = known ? format.height : 0;
    if (interlaced)
        *interlaced = known ? format.interlaced : 0;
    if (frameRate)
        *frameRate = known ? format.frameRate : 0.0;
    return known ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

} // namespace qcapsim
