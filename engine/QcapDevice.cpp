// Opening a device, its identity and the input signal callbacks. The setting
// operations live in QcapDeviceSettings.cpp.
#include "QcapDevice.h"

#include "HardwareId.h"
#include "IdentityText.h"
#include "LibraryCall.h"
#include "SupportedDevices.h"
#include "qcap.h"

#include <QMutexLocker>
#include <QThread>

namespace {

constexpr uint32_t firmwareVersionProperty = 6;
constexpr uint32_t hardwarePathProperty = 20;
constexpr uint32_t serialTextProperty = 27;
constexpr int hardwarePathBufferSize = 1024;
constexpr int devicePathBufferSize = 260;
constexpr int serialBufferSize = 19;

QVariant idVariant(uint32_t id)
{
    return QVariant(uint(id));
}

} // namespace

QcapDevice::QcapDevice(uint32_t id, const QString &modelName, uint32_t deviceNumber,
                       AudioPlayback audioPlayback)
    : m_id(id)
{
    startWorkerThread();
    if (audioPlayback == AudioPlayback::OnSignalLock)
        connect(this, &QcapDevice::signalStatus, this, &QcapDevice::setAudioRenderStatus);
    // The audio output lives on the worker thread: stop and delete it there, as
    // the thread finishes and before the device's members go away.
    connect(
        thread(), &QThread::finished, this, [this] { m_audioRender.stopOutput(); },
        Qt::DirectConnection);
    const QByteArray model = modelName.toLocal8Bit();
    const QRESULT result = QCAP_CREATE(model.constData(), deviceNumber, nullptr, &m_handle, 0, 0);
    if (result != QCAP_RS_SUCCESSFUL) {
        // Whatever a failed call left in the handle is not an open device.
        m_handle = nullptr;
        return;
    }
    m_modelName = modelName;
    fillIdentityCache();
    registerCallbacks();
}

QcapDevice::~QcapDevice()
{
    // Stop the worker thread first: a progress poll running there must not use
    // the handle while it is being destroyed, and no slot may run while the
    // members go away.
    stopWorkerThread();
    if (m_handle)
        checked(QCAP_DESTROY(m_handle), "QCAP_DESTROY", int(m_id));
}

void QcapDevice::fillIdentityCache()
{
    if (m_modelName == familyModelName) {
        m_cachedHardwareId = readHardwareId();
        m_cachedFirmwareVersion = readFirmwareVersion();
        m_cachedDevicePath = readDevicePath();
        m_cachedSerialText = readSerialText();
    }
}

void QcapDevice::registerCallbacks()
{
    // A callback the library does not take only leaves that event unreported.
    const int id = int(m_id);
    checked(
        QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(m_handle, &QcapDevice::formatChangedCallback, this),
        "QCAP_REGISTER_FORMAT_CHANGED_CALLBACK", id);
    checked(QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(m_handle,
                                                      &QcapDevice::noSignalDetectedCallback, this),
            "QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK", id);
    checked(
        QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK(m_handle, &QcapDevice::signalRemovedCallback, this),
        "QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK", id);
    checked(QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK(m_handle, &QcapDevice::videoPreviewCallback, this),
            "QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK", id);
    checked(QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK(m_handle, &QcapDevice::audioPreviewCallback, this),
            "QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK", id);
}

QString QcapDevice::hardwareId() const
{
    return m_cachedHardwareId.isEmpty() ? readHardwareId() : m_cachedHardwareId;
}

QString QcapDevice::firmwareVersion() const
{
    return m_cachedFirmwareVersion.isEmpty() ? readFirmwareVersion() : m_cachedFirmwareVersion;
}

QString QcapDevice::devicePath() const
{
    return m_cachedDevicePath.isEmpty() ? readDevicePath() : m_cachedDevicePath;
}

QString QcapDevice::serialText() const
{
    return m_cachedSerialText.isEmpty() ? readSerialText() : m_cachedSerialText;
}

QString QcapDevice::readHardwareId() const
{
    QByteArray buffer(hardwarePathBufferSize, '\0');
    // An identity read that fails leaves its zero buffer: an empty text.
    checked(QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(m_handle, hardwarePathProperty,
                                               reinterpret_cast<uint8_t *>(buffer.data()),
                                               uint32_t(buffer.size())),
            "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 20", int(m_id));
    return hardwareIdFromPath(libraryText(buffer).toUpper());
}

QString QcapDevice::readFirmwareVersion() const
{
    uint32_t value = 0;
    checked(QCAP_GET_DEVICE_CUSTOM_PROPERTY(m_handle, firmwareVersionProperty, &value),
            "QCAP_GET_DEVICE_CUSTOM_PROPERTY 6", int(m_id));
    return firmwareVersionText(value);
}

QString QcapDevice::readDevicePath() const
{
    QByteArray path(devicePathBufferSize, '\0');
    uint32_t capability = 0;
    uint32_t vendorId = 0;
    uint32_t productId = 0;
    checked(QCAP_QUERY_DEVICE_CAP(m_handle, &capability, path.data(), &vendorId, &productId),
            "QCAP_QUERY_DEVICE_CAP", int(m_id));
    return libraryText(path).toUpper();
}

QString QcapDevice::readSerialText() const
{
    QByteArray buffer(serialBufferSize, '\0');
    checked(QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(m_handle, serialTextProperty,
                                               reinterpret_cast<uint8_t *>(buffer.data()),
                                               uint32_t(buffer.size())),
            "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 27", int(m_id));
    return serialTextFromBuffer(buffer);
}

InputFormat QcapDevice::currentInputFormat() const
{
    QMutexLocker lock(&m_inputFormatLock);
    return m_inputFormat;
}

uint32_t QcapDevice::formatChangedCallback(void *handle, uint32_t, uint32_t, uint32_t width,
                                           uint32_t height, int32_t interlaced, double frameRate,
                                           uint32_t audioChannels, uint32_t audioBitsPerSample,
                                           uint32_t audioSampleRate, void *userData)
{
    auto *device = static_cast<QcapDevice *>(userData);
    // Work on a copy so readers never see a record that is half stored; the
    // library call keeps the previous colour space when it writes nothing.
    InputFormat format = device->currentInputFormat();
    checked(QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT(handle, &format.colourSpace, &format.width,
                                                &format.height, &format.interlaced,
                                                &format.frameRate),
            "QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT", int(device->m_id));
    format.width = width;
    format.height = height;
    format.interlaced = interlaced;
    format.frameRate = frameRate;
    format.audioChannels = audioChannels;
    format.audioBitsPerSample = audioBitsPerSample;
    format.audioSampleRate = audioSampleRate;
    applyColourSpace(format);
    {
        QMutexLocker lock(&device->m_inputFormatLock);
        device->m_inputFormat = format;
    }
    emit device->signalStatus(idVariant(device->m_id), QStringLiteral("Signal Lock"));
    return 0;
}

uint32_t QcapDevice::noSignalDetectedCallback(void *, uint32_t, uint32_t, void *userData)
{
    auto *device = static_cast<QcapDevice *>(userData);
    emit device->signalStatus(idVariant(device->m_id), QStringLiteral("Signal Unlock"));
    return 0;
}

uint32_t QcapDevice::signalRemovedCallback(void *, uint32_t, uint32_t, void *userData)
{
    auto *device = static_cast<QcapDevice *>(userData);
    emit device->signalStatus(idVariant(device->m_id), QStringLiteral("No Signal"));
    return 0;
}
