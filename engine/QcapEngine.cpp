/*
 * Sits between the window's actions and the capture devices: the constructor prepares the recovery
 * library and the capture library, then wires requests and results through the actions object.
 * Opened devices live in m_devices, where a device's id is its position; createDevice clears that
 * position, picks the library's default capture device, opens the device, then registerDevice
 * connects it, announces it and stores it. signalStatus turns a device's status into an
 * input-format report followed by a display text. Every slot that reads or replaces m_devices
 * shares that one list, so the destructor stops the worker thread before deleting devices.
 */
#include "QcapEngine.h"

#include "DeviceNames.h"
#include "Edid.h"
#include "EngineActions.h"
#include "EngineLog.h"
#include "FirmwareCopy.h"
#include "HardwareId.h"
#include "IdentityText.h"
#include "LibraryCall.h"
#include "QcapDevice.h"
#include "SettingWrites.h"
#include "qcap.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>

Q_LOGGING_CATEGORY(lcEngine, "vexon.engine")

QcapEngine::QcapEngine(EngineActions &actions, AudioPlayback audioPlayback)
    : m_audioPlayback(audioPlayback), m_recoveryLibraryPath(QStringLiteral("./CCUVC.X86.DLL"))
{
    FirmwareCopy::removeAbandonedCopies();
    loadRecoveryLibrary();
    startWorkerThread();
    configureCaptureLibrary();
    // Wired last: until now no request slot is connected, so no request can reach a half-prepared
    // engine.
    connectActions(actions);
}

QcapEngine::~QcapEngine()
{
    // Slots touch the registry on the worker thread; let them finish first.
    stopWorkerThread();
    clearDevices();
}

void QcapEngine::loadRecoveryLibrary()
{
    // A missing library file is not an error here: m_recoverFunction stays null, and a later
    // recovery reports the failure.
    if (!QFile::exists(m_recoveryLibraryPath))
        return;
    m_recoveryLibrary.setFileName(m_recoveryLibraryPath);
    m_recoveryLibraryLoaded = m_recoveryLibrary.load();
    if (!m_recoveryLibraryLoaded) {
        qCDebug(lcEngine).noquote() << m_recoveryLibrary.errorString();
        return;
    }
    // resolve yields null when the entry point is absent, which recovery treats like a missing
    // library.
    m_recoverFunction =
        reinterpret_cast<RecoverFunction>(m_recoveryLibrary.resolve("CCUVC_RECOVER_GOOD_FIRMWARE"));
}

void QcapEngine::configureCaptureLibrary()
{
    checked(QCAP_SET_SYSTEM_DEBUG_LEVEL(1), "QCAP_SET_SYSTEM_DEBUG_LEVEL");
    checked(QCAP_SET_SYSTEM_CONFIGURATION(1, 0, 0, 1, 1, 3000, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0,
                                          0, 0, 1000, 0, 1, 0, 0),
            "QCAP_SET_SYSTEM_CONFIGURATION");
}

void QcapEngine::connectActions(EngineActions &actions)
{
    // Requests arrive as the actions' signals; results leave as the actions'
    // signals of the same name, so that whoever listens there receives them.
    const auto request = [&](auto signal, auto slot) {
        connect(&actions, signal, this, slot, Qt::AutoConnection);
    };
    // Connects signal to signal, so the actions object re-emits each result unchanged.
    const auto result = [&](auto signal, auto action) {
        connect(this, signal, &actions, action, Qt::AutoConnection);
    };
    request(&EngineActions::exitApp, &QcapEngine::exitApp);
    request(&EngineActions::enumUsbDevicesQuery, &QcapEngine::enumUsbDevices);
    result(&QcapEngine::enumUsbDevicesReply, &EngineActions::enumUsbDevicesReply);
    request(&EngineActions::createDevice, &QcapEngine::createDevice);
    result(&QcapEngine::createDeviceResult, &EngineActions::createDeviceResult);
    result(&QcapEngine::createDeviceFailed, &EngineActions::createDeviceFailed);
    result(&QcapEngine::deviceSignalStatus, &EngineActions::deviceSignalStatus);
    request(&EngineActions::updateFirmware, &QcapEngine::updateFirmware);
    request(&EngineActions::recoverFirmware, &QcapEngine::recoverFirmware);
    result(&QcapEngine::updateProgress, &EngineActions::updateProgress);
    request(&EngineActions::setPreferredEdid, &QcapEngine::setPreferredEdid);
    result(&QcapEngine::preferredEdid, &EngineActions::preferredEdid);
    request(&EngineActions::setDeviceAudioInput, &QcapEngine::setDeviceAudioInput);
    result(&QcapEngine::deviceAudioInput, &EngineActions::deviceAudioInput);
    request(&EngineActions::setDeviceAudioVolume, &QcapEngine::setDeviceAudioVolume);
    result(&QcapEngine::deviceAudioVolume, &EngineActions::deviceAudioVolume);
    request(&EngineActions::setTransferPipe, &QcapEngine::setTransferPipe);
    result(&QcapEngine::deviceTransferPipe, &EngineActions::deviceTransferPipe);
    request(&EngineActions::setDeviceName, &QcapEngine::setDeviceName);
    request(&EngineActions::setFixedSingleCustomizedResolution,
            &QcapEngine::setFixedSingleCustomizedResolution);
    result(&QcapEngine::fixedSingleCustomizedResolution,
           &EngineActions::fixedSingleCustomizedResolution);
    result(&QcapEngine::deviceWriteFailed, &EngineActions::deviceWriteFailed);
    result(&QcapEngine::deviceSerialText, &EngineActions::deviceSerialText);
    request(&EngineActions::watchPreview, &QcapEngine::watchPreview);
}

void QcapEngine::exitApp()
{
    // Devices are deleted in this slot before the exit is even queued, so none outlive the event
    // loop.
    clearDevices();
    // The event loop to end belongs to the main thread; ask it there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void QcapEngine::clearDevices()
{
    // takeFirst removes the entry before it is deleted, so the list never holds a deleted pointer;
    // null padding entries are deleted as no-ops.
    while (!m_devices.isEmpty())
        delete m_devices.takeFirst();
}

QcapDevice *QcapEngine::deviceAt(const QVariant &id) const
{
    // A value that does not convert gives 0, and a negative int wraps: -1 becomes 4294967295,
    // fails the bound and returns null.
    const uint32_t position = id.toUInt();
    if (position >= uint32_t(m_devices.size()))
        return nullptr;
    return m_devices.at(int(position));
}

bool QcapEngine::refusedDuringUpdate(const char *request) const
{
    // Null entries (positions of devices that did not open) are skipped; the first updating device
    // ends the scan.
    for (const QcapDevice *device : m_devices) {
        if (device && device->isUpdatingFirmware()) {
            qCWarning(lcEngine).noquote()
                << "the" << request << "is refused: the firmware of device" << device->id()
                << "is being updated";
            return true;
        }
    }
    return false;
}

void QcapEngine::placeDevice(int position, QcapDevice *device)
{
    // Example: with two entries and position 4, three nulls are appended (positions 2, 3 and 4)
    // before the store.
    while (m_devices.size() <= position)
        m_devices.append(nullptr);
    // Replacing deletes the previous occupant, so passing null closes whatever device held the
    // position.
    delete m_devices.at(position);
    m_devices[position] = device;
}

void QcapEngine::createDevice(QVariant id, QString hwID, QString deviceID, QVariant deviceNum)
{
    // An id at or beyond the capacity, e.g. 1024, is dropped without a createDeviceFailed.
    const uint32_t position = id.toUInt();
    if (position >= registryCapacity)
        return;
    // Checked before the position is cleared, so a device under update keeps its place and stays
    // open.
    const QcapDevice *registered = deviceAt(id);
    if (registered && registered->isUpdatingFirmware()) {
        qCWarning(lcEngine).noquote()
            << "device" << position << "is not opened again: its firmware is being updated";
        return;
    }
    // A device still registered under this id is closed before it is opened again.
    placeDevice(int(position), nullptr);

    std::unique_ptr<QcapDevice> device = openDevice(position, hwID, deviceID, deviceNum.toUInt());
    // Said at once: nothing later tells a device that failed from one still opening.
    if (device)
        registerDevice(id, std::move(device));
    else
        emit createDeviceFailed(id, hwID, cameraDescription(devicePathFragment(hwID)));
}

std::unique_ptr<QcapDevice> QcapEngine::openDevice(uint32_t id, const QString &hardwareId,
                                                   const QString &modelName,
                                                   uint32_t deviceNumber) const
{
    // Must come before the constructor, which opens the device the library was last told to use.
    chooseDefaultCaptureDevice(hardwareId);
    auto device = std::make_unique<QcapDevice>(id, modelName, deviceNumber, m_audioPlayback);
    // Returning null destroys the unopened device here.
    if (!device->isOpen())
        return nullptr;
    return device;
}

void QcapEngine::registerDevice(const QVariant &id, std::unique_ptr<QcapDevice> device)
{
    // Status goes through signalStatus to gain the format reports; progress and EDID text are
    // forwarded as the engine's own signals.
    connect(device.get(), &QcapDevice::signalStatus, this, &QcapEngine::signalStatus,
            Qt::AutoConnection);
    connect(device.get(), &QcapDevice::updateProgress, this, &QcapEngine::updateProgress,
            Qt::AutoConnection);
    connect(device.get(), &QcapDevice::edidBinaryData, this, &QcapEngine::edidBinaryData,
            Qt::AutoConnection);
    announceDevice(id, *device);
    // The position comes from the device itself: createDevice and recovery both open it with the
    // id they registered it under.
    const int position = int(device->id());
    // The registry takes ownership; clearDevices or a later placeDevice deletes it.
    placeDevice(position, device.release());
}

void QcapEngine::chooseDefaultCaptureDevice(const QString &hardwareId)
{
    const QString videoName = cameraDescription(devicePathFragment(hardwareId));
    // The byte arrays are kept as locals so the pointers handed to the library stay valid for the
    // whole call.
    const QByteArray video = videoName.toLocal8Bit();
    const QByteArray audio = audioNameFor(videoName).toLocal8Bit();
    checked(QCAP_SET_DEFAULT_CUSTOM_DEVICE(video.constData(), audio.constData()),
            "QCAP_SET_DEFAULT_CUSTOM_DEVICE");
}

void QcapEngine::announceDevice(const QVariant &id, QcapDevice &device)
{
    const QString serialNumber = serialNumberText(device.serialText());
    const QString firmwareVersion = device.firmwareVersion();
    const QString deviceName = cameraDescription(device.devicePath());
    emit createDeviceResult(id, device.hardwareId(), deviceName, firmwareVersion, serialNumber);
    emit deviceSerialText(id, device.serialText());

    // A read the library refuses reports what an unanswered read leaves; the
    // log and the command line are told which.
    bool answered = true;
    const auto note = [&](const QString &setting) {
        if (answered)
            return;
        qCDebug(lcEngine).noquote() << "device" << device.id() << "did not answer its"
                                    << settingWords(setting) << "when it was opened";
        emit readingUnanswered(id, setting);
    };
    emit deviceAudioInput(id, uint(device.readAudioInput(&answered)));
    note(setting::audioInput);
    emit deviceAudioVolume(id, int(device.readAudioVolume(&answered)));
    note(setting::volume);
    emit deviceTransferPipe(id, uint(device.readTransferPipe(&answered)));
    note(setting::transferPipe);
    const QByteArray edid = device.readEdid(1, &answered);
    // The EDID block read from the device is reported as its index among the built-in EDID files.
    emit preferredEdid(id, int(builtInEdidIndex(builtInEdidFolder(), edid)));
    note(setting::edid);
    const FixedResolution resolution = device.readFixedResolution(&answered);
    emit fixedSingleCustomizedResolution(id, resolution.enable, uint(resolution.width),
                                         uint(resolution.height), uint(resolution.framerate));
    note(setting::output);
}

void QcapEngine::signalStatus(QVariant id, QString status)
{
    // A status from a position that no longer holds a device is dropped.
    const QcapDevice *device = deviceAt(id);
    if (!device)
        return;
    // The format is read again on every status, and its report goes out before the status text, as
    // listeners expect.
    const InputFormat format = device->currentInputFormat();
    emit deviceInputFormat(id, inputFormatFields(format));
    emit deviceSignalStatus(id, signalDisplayText(status, format));
}
