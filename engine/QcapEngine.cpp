#include "QcapEngine.h"

#include "DeviceNames.h"
#include "Edid.h"
#include "EngineLog.h"
#include "FirmwareCopy.h"
#include "HardwareId.h"
#include "IdentityText.h"
#include "QcapDevice.h"
#include "qcap.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>

Q_LOGGING_CATEGORY(lcEngine, "vexon.engine")

QcapEngine::QcapEngine(QObject *actionCreator)
    : m_recoveryLibraryPath(QStringLiteral("./CCUVC.X86.DLL"))
{
    FirmwareCopy::removeAbandonedCopies();
    loadRecoveryLibrary();
    startWorkerThread();
    configureCaptureLibrary();
    connectActions(actionCreator);
}

QcapEngine::~QcapEngine()
{
    // Slots touch the registry on the worker thread; let them finish first.
    stopWorkerThread();
    clearDevices();
}

void QcapEngine::loadRecoveryLibrary()
{
    if (!QFile::exists(m_recoveryLibraryPath))
        return;
    m_recoveryLibrary.setFileName(m_recoveryLibraryPath);
    m_recoveryLibraryLoaded = m_recoveryLibrary.load();
    if (!m_recoveryLibraryLoaded) {
        qCDebug(lcEngine).noquote() << m_recoveryLibrary.errorString();
        return;
    }
    m_recoverFunction =
        reinterpret_cast<RecoverFunction>(m_recoveryLibrary.resolve("CCUVC_RECOVER_GOOD_FIRMWARE"));
}

void QcapEngine::configureCaptureLibrary()
{
    QCAP_SET_SYSTEM_DEBUG_LEVEL(1);
    QCAP_SET_SYSTEM_CONFIGURATION(1, 0, 0, 1, 1, 3000, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0,
                                  1000, 0, 1, 0, 0);
}

void QcapEngine::connectActions(QObject *actionCreator)
{
    enum Direction { ToEngine, ToActionCreator };
    struct Wire
    {
        Direction direction;
        const char *signal;
        const char *member;
    };
    // Requests arrive as the action creator's signals; results leave as the
    // action creator's signals of the same name, so they become actions too.
    const Wire wiring[] = {
        {ToEngine, SIGNAL(exitApp()), SLOT(exitApp())},
        {ToEngine, SIGNAL(enumUsbDevicesQuery()), SLOT(enumUsbDevices())},
        {ToActionCreator, SIGNAL(enumUsbDevicesReply(QString, QVariant)),
         SIGNAL(enumUsbDevicesReply(QString, QVariant))},
        {ToEngine, SIGNAL(createDevice(QVariant, QString, QString, QVariant)),
         SLOT(createDevice(QVariant, QString, QString, QVariant))},
        {ToActionCreator, SIGNAL(createDeviceResult(QVariant, QString, QString, QString, QString)),
         SIGNAL(createDeviceResult(QVariant, QString, QString, QString, QString))},
        {ToActionCreator, SIGNAL(deviceSignalStatus(QVariant, QString)),
         SIGNAL(deviceSignalStatus(QVariant, QString))},
        {ToEngine, SIGNAL(updateFirmware(QVariant, QString)),
         SLOT(updateFirmware(QVariant, QString))},
        {ToEngine, SIGNAL(recoverFirmware(QString)), SLOT(recoverFirmware(QString))},
        {ToActionCreator, SIGNAL(updateProgress(QVariant, QVariant)),
         SIGNAL(updateProgress(QVariant, QVariant))},
        {ToEngine, SIGNAL(setPreferredEdid(QVariant, QVariant, QString)),
         SLOT(setPreferredEdid(QVariant, QVariant, QString))},
        {ToActionCreator, SIGNAL(preferredEdid(QVariant, QVariant)),
         SIGNAL(preferredEdid(QVariant, QVariant))},
        {ToEngine, SIGNAL(setDeviceAudioInput(QVariant, QVariant)),
         SLOT(setDeviceAudioInput(QVariant, QVariant))},
        {ToActionCreator, SIGNAL(deviceAudioInput(QVariant, QVariant)),
         SIGNAL(deviceAudioInput(QVariant, QVariant))},
        {ToEngine, SIGNAL(setDeviceAudioVolume(QVariant, QVariant)),
         SLOT(setDeviceAudioVolume(QVariant, QVariant))},
        {ToActionCreator, SIGNAL(deviceAudioVolume(QVariant, QVariant)),
         SIGNAL(deviceAudioVolume(QVariant, QVariant))},
        {ToEngine, SIGNAL(setTransferPipe(QVariant, QVariant)),
         SLOT(setTransferPipe(QVariant, QVariant))},
        {ToActionCreator, SIGNAL(deviceTransferPipe(QVariant, QVariant)),
         SIGNAL(deviceTransferPipe(QVariant, QVariant))},
        {ToEngine, SIGNAL(setDeviceName(QVariant, QString)),
         SLOT(setDeviceName(QVariant, QString))},
        {ToEngine,
         SIGNAL(
             setFixedSingleCustomizedResolution(QVariant, QVariant, QVariant, QVariant, QVariant)),
         SLOT(
             setFixedSingleCustomizedResolution(QVariant, QVariant, QVariant, QVariant, QVariant))},
        {ToActionCreator,
         SIGNAL(fixedSingleCustomizedResolution(QVariant, QVariant, QVariant, QVariant, QVariant)),
         SIGNAL(fixedSingleCustomizedResolution(QVariant, QVariant, QVariant, QVariant, QVariant))},
        {ToActionCreator, SIGNAL(deviceSerialText(QVariant, QString)),
         SIGNAL(deviceSerialText(QVariant, QString))},
        {ToEngine, SIGNAL(watchPreview(QVariant, QVariant)),
         SLOT(watchPreview(QVariant, QVariant))},
    };
    for (const Wire &wire : wiring) {
        if (wire.direction == ToEngine)
            connect(actionCreator, wire.signal, this, wire.member, Qt::AutoConnection);
        else
            connect(this, wire.signal, actionCreator, wire.member, Qt::AutoConnection);
    }
}

void QcapEngine::exitApp()
{
    clearDevices();
    // The event loop to end belongs to the main thread; ask it there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void QcapEngine::clearDevices()
{
    while (!m_devices.isEmpty())
        delete m_devices.takeFirst();
}

QcapDevice *QcapEngine::deviceAt(const QVariant &id) const
{
    const uint32_t position = id.toUInt();
    if (position >= uint32_t(m_devices.size()))
        return nullptr;
    return m_devices.at(int(position));
}

bool QcapEngine::refusedDuringUpdate(const char *request) const
{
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
    while (m_devices.size() <= position)
        m_devices.append(nullptr);
    delete m_devices.at(position);
    m_devices[position] = device;
}

void QcapEngine::createDevice(QVariant id, QString hwID, QString deviceID, QVariant deviceNum)
{
    const uint32_t position = id.toUInt();
    if (position >= registryCapacity)
        return;
    const QcapDevice *registered = deviceAt(id);
    if (registered && registered->isUpdatingFirmware()) {
        qCWarning(lcEngine).noquote()
            << "device" << position << "is not opened again: its firmware is being updated";
        return;
    }
    // A device still registered under this id is closed before it is opened again.
    placeDevice(int(position), nullptr);

    std::unique_ptr<QcapDevice> device = openDevice(position, hwID, deviceID, deviceNum.toUInt());
    if (device)
        registerDevice(id, std::move(device));
}

std::unique_ptr<QcapDevice> QcapEngine::openDevice(uint32_t id, const QString &hardwareId,
                                                   const QString &modelName, uint32_t deviceNumber)
{
    chooseDefaultCaptureDevice(hardwareId);
    auto device = std::make_unique<QcapDevice>(id, modelName, deviceNumber);
    if (!device->isOpen())
        return nullptr;
    return device;
}

void QcapEngine::registerDevice(const QVariant &id, std::unique_ptr<QcapDevice> device)
{
    connect(device.get(), SIGNAL(signalStatus(QVariant, QString)), this,
            SLOT(signalStatus(QVariant, QString)), Qt::AutoConnection);
    connect(device.get(), SIGNAL(updateProgress(QVariant, QVariant)), this,
            SIGNAL(updateProgress(QVariant, QVariant)), Qt::AutoConnection);
    connect(device.get(), SIGNAL(edidBinaryData(QVariant, QString)), this,
            SIGNAL(edidBinaryData(QVariant, QString)), Qt::AutoConnection);
    announceDevice(id, *device);
    const int position = int(device->id());
    placeDevice(position, device.release());
}

void QcapEngine::chooseDefaultCaptureDevice(const QString &hardwareId)
{
    const QString videoName = cameraDescription(devicePathFragment(hardwareId));
    const QByteArray video = videoName.toLocal8Bit();
    const QByteArray audio = audioNameFor(videoName).toLocal8Bit();
    QCAP_SET_DEFAULT_CUSTOM_DEVICE(video.constData(), audio.constData());
}

void QcapEngine::announceDevice(const QVariant &id, QcapDevice &device)
{
    const QString serialNumber = serialNumberText(device.serialText());
    const QString firmwareVersion = device.firmwareVersion();
    const QString deviceName = cameraDescription(device.devicePath());
    emit createDeviceResult(id, device.hardwareId(), deviceName, firmwareVersion, serialNumber);
    emit deviceSerialText(id, device.serialText());

    emit deviceAudioInput(id, uint(device.readAudioInput()));
    emit deviceAudioVolume(id, int(device.readAudioVolume()));
    emit deviceTransferPipe(id, uint(device.readTransferPipe()));
    const QByteArray edid = device.readEdid(1);
    emit preferredEdid(id, int(builtInEdidIndex(builtInEdidFolder(), edid)));
    const FixedResolution resolution = device.readFixedResolution();
    emit fixedSingleCustomizedResolution(id, resolution.enable, uint(resolution.width),
                                         uint(resolution.height), uint(resolution.framerate));
}

void QcapEngine::signalStatus(QVariant id, QString status)
{
    const QcapDevice *device = deviceAt(id);
    if (!device)
        return;
    const InputFormat format = device->currentInputFormat();
    emit deviceInputFormat(id, inputFormatFields(format));
    emit deviceSignalStatus(id, signalDisplayText(status, format));
}
