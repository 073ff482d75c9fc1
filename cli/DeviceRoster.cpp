/*
 * Runs a device search through the engine and keeps one DeviceRecord for each device that opened.
 * search() clears the lists and sends the listing query. Each listing reply that
 * openingForListedDevice accepts is recorded in m_requestedHardwareIds and answered with
 * createDevice, and onCreated then adds the record. waitForEngine is a barrier through the
 * engine's queue: two passes ensure both the listing and the openings it triggered were handled.
 * Later results reach records through update(), which drops any result whose id has no record; a
 * requested id left without a record becomes an UnopenedDevice.
 */
#include "DeviceRoster.h"

#include "DeviceIds.h"
#include "EdidSummary.h"
#include "EngineActions.h"
#include "QcapEngine.h"
#include "SettingWrites.h"
#include "Unanswered.h"
#include "Wait.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Opening devices takes the engine well under a second each; this only guards
// against an engine that never answers.
constexpr int engineTimeoutMs = 60000;

} // namespace

DeviceRoster::DeviceRoster(EngineActions &actions, QcapEngine &engine)
    : m_actions(actions), m_engine(engine)
{
    // Connected once in the constructor, so results from every later search arrive here.
    connectResults();
}

void DeviceRoster::connectResults()
{
    connect(&m_actions, &EngineActions::enumUsbDevicesReply, this, &DeviceRoster::onReply);
    connect(&m_actions, &EngineActions::createDeviceResult, this, &DeviceRoster::onCreated);
    connect(&m_actions, &EngineActions::deviceSignalStatus, this, &DeviceRoster::onSignalStatus);
    connect(&m_actions, &EngineActions::preferredEdid, this, [this](QVariant id, QVariant index) {
        update(id, [&](DeviceRecord &device) { device.preferredEdid = index.toInt(); });
    });
    connect(&m_actions, &EngineActions::deviceAudioInput, this,
            [this](QVariant id, QVariant index) {
                update(id, [&](DeviceRecord &device) {
                    // An answer clears the setting's unanswered mark. When readingUnanswered
                    // follows the same action, it inserts the name again, so the value just stored
                    // is reported as unknown.
                    device.audioInput = index.toUInt();
                    device.unanswered.remove(setting::audioInput);
                });
            });
    connect(&m_actions, &EngineActions::deviceAudioVolume, this,
            [this](QVariant id, QVariant volume) {
                update(id, [&](DeviceRecord &device) {
                    device.volume = volume.toInt();
                    device.unanswered.remove(setting::volume);
                });
            });
    connect(&m_actions, &EngineActions::deviceTransferPipe, this,
            [this](QVariant id, QVariant index) {
                update(id, [&](DeviceRecord &device) {
                    device.transferPipe = index.toUInt();
                    device.unanswered.remove(setting::transferPipe);
                });
            });
    connect(
        &m_actions, &EngineActions::fixedSingleCustomizedResolution, this,
        [this](QVariant id, QVariant enable, QVariant width, QVariant height, QVariant framerate) {
            update(id, [&](DeviceRecord &device) {
                device.output = {enable.toBool(), width.toUInt(), height.toUInt(),
                                 framerate.toUInt()};
                device.unanswered.remove(setting::output);
            });
        });
    connect(&m_actions, &EngineActions::deviceSerialText, this, [this](QVariant id, QString text) {
        update(id, [&](DeviceRecord &device) { device.serialText = text; });
    });
    // Details the window does not show are no actions: they come straight from the engine.
    connect(&m_engine, &QcapEngine::edidBinaryData, this, [this](QVariant id, QString text) {
        update(id,
               [&](DeviceRecord &device) { device.edid = answeredEdid(edidFromHexDump(text)); });
    });
    // Follows the action that carried the unanswered value, and marks it unknown.
    connect(&m_engine, &QcapEngine::readingUnanswered, this, [this](QVariant id, QString name) {
        update(id, [&](DeviceRecord &device) { device.unanswered.insert(name); });
    });
    connect(
        &m_engine, &QcapEngine::deviceInputFormat, this, [this](QVariant id, QVariantMap format) {
            update(id, [&](DeviceRecord &device) { device.input = answeredInputFormat(format); });
        });
}

// Ids restart at 0 for each search because m_requestedHardwareIds is cleared.
bool DeviceRoster::search(Signals signalWait)
{
    m_requestedHardwareIds.clear();
    m_devices.clear();
    m_unopened.clear();

    // The first barrier covers the listing replies; the second covers the createDevice requests
    // those replies sent.
    emit m_actions.enumUsbDevicesQuery();
    // Every reply has been handled here once the engine is through the listing,
    // and every opening asked for in answer once it is through those too.
    if (!waitForEngine(engineTimeoutMs) || !waitForEngine(engineTimeoutMs))
        return false;

    // Id i is the i-th request: with three requests and records for 0 and 2, device 1 is unopened
    // with the second hardware ID.
    for (int id = 0; id < m_requestedHardwareIds.size(); ++id) {
        if (!recordOf(id))
            m_unopened.append({id, m_requestedHardwareIds.at(id)});
    }
    if (signalWait == Signals::Awaited)
        awaitSignals();
    return true;
}

// Returns at once for an empty list, and otherwise when every device has reported or
// signalSettleMs has passed.
void DeviceRoster::awaitSignals()
{
    waitUntil(
        [this] {
            return std::all_of(m_devices.cbegin(), m_devices.cend(),
                               [](const DeviceRecord &device) { return device.signalReported; });
        },
        signalSettleMs);
}

// Each call takes a fresh ticket, and the barrier passes once the answer for that ticket, or for a
// later one, has come back. std::max keeps the count from going down. An answer from an earlier
// call that timed out carries a lower ticket and cannot satisfy a later wait.
bool DeviceRoster::waitForEngine(int timeoutMs)
{
    const int ticket = ++m_barriersSent;
    // Queued behind every request already sent to the engine's thread; its
    // answer is queued behind every result the engine emitted meanwhile.
    QMetaObject::invokeMethod(
        &m_engine,
        [this, ticket] {
            QMetaObject::invokeMethod(
                this, [this, ticket] { m_barriersPassed = std::max(m_barriersPassed, ticket); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return waitUntil([this, ticket] { return m_barriersPassed >= ticket; }, timeoutMs);
}

// The pattern rejects "007", "+1" and " 1", and it allows at most nine digits, so toInt cannot
// overflow. The loop goes through every device, so a second equal serial returns SharedSerial. A
// word naming the same device by serial and by number is not ambiguous.
DeviceRoster::Choice DeviceRoster::find(const QString &name) const
{
    static const QRegularExpression listNumber(QStringLiteral("\\A(0|[1-9][0-9]{0,8})\\z"));
    const bool isNumber = listNumber.match(name).hasMatch();
    const DeviceRecord *bySerial = nullptr;
    for (const DeviceRecord &device : m_devices) {
        if (device.serialText.isEmpty() || device.serialText != name)
            continue;
        if (bySerial)
            return {nullptr, Ambiguity::SharedSerial};
        bySerial = &device;
    }
    const DeviceRecord *byNumber = isNumber ? device(name.toInt()) : nullptr;
    if (bySerial && byNumber && bySerial != byNumber)
        return {nullptr, Ambiguity::SerialAndNumber};
    return {bySerial ? bySerial : byNumber, Ambiguity::None};
}

const DeviceRecord *DeviceRoster::device(int number) const
{
    for (const DeviceRecord &device : m_devices) {
        if (device.number == number)
            return &device;
    }
    return nullptr;
}

// The current request count is passed as the next id, and a reply rejected by
// openingForListedDevice opens nothing. The device number in the reply is not used.
void DeviceRoster::onReply(const QString &hwID, const QVariant &)
{
    const std::optional<DeviceOpening> opening =
        openingForListedDevice(hwID, m_requestedHardwareIds.size());
    if (!opening)
        return;
    m_requestedHardwareIds.append(hwID);
    emit m_actions.createDevice(opening->id, opening->hardwareId, opening->modelName,
                                opening->deviceNumber);
}

// The firmware version passes through answeredFirmwareVersion, so an unanswered reading is stored
// as an empty text.
void DeviceRoster::onCreated(const QVariant &id, const QString &hwID, const QString &deviceName,
                             const QString &fwVer, const QString &serialNumber)
{
    // Only devices this search asked for, each once.
    if (!isHandedOutId(id, m_requestedHardwareIds.size()) || recordOf(id))
        return;
    DeviceRecord device;
    device.number = id.toInt();
    device.hardwareId = hwID;
    device.deviceName = deviceName;
    device.firmwareVersion = answeredFirmwareVersion(fwVer);
    device.serialNumber = serialNumber;
    m_devices.append(device);
}

void DeviceRoster::onSignalStatus(const QVariant &id, const QString &status)
{
    update(id, [&](DeviceRecord &device) {
        device.signal = status;
        device.signalReported = true;
    });
}

// An id that does not convert to a number matches no record.
DeviceRecord *DeviceRoster::recordOf(const QVariant &id)
{
    bool isNumber = false;
    const int number = id.toInt(&isNumber);
    if (!isNumber)
        return nullptr;
    // Non-const iteration: the list is shared with copies handed out by
    // devices(), and a record changed here must not change those copies.
    for (DeviceRecord &device : m_devices) {
        if (device.number == number)
            return &device;
    }
    return nullptr;
}

// A result for an id that has no record is dropped without effect.
void DeviceRoster::update(const QVariant &id, const std::function<void(DeviceRecord &)> &change)
{
    if (DeviceRecord *device = recordOf(id))
        change(*device);
}
