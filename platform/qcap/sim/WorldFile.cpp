/*
 * Turns a JSON world description into a list of DeviceSetup values, or into one message naming
 * where the first problem sits. Each value reader checks type and range and throws a Refusal
 * carrying a dotted path such as devices[1].input.width. worldAt walks the top level and each
 * device; deviceAt and inputAt start from the struct defaults and overwrite only the keys present.
 * The public functions catch the Refusal in one place, so one bad value drops the whole world,
 * never just part of it. readWorldFile reads the bytes under a size cap and then parses them.
 */
#include "WorldFile.h"

#include "DeviceDefaults.h"
#include "DeviceProperties.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qcapsim {

namespace {

// Thrown with the location ("devices[1].hardwareId") and the problem.
struct Refusal
{
    // Holds the full location-and-problem text; parseWorldJson puts the source in front of it.
    QString message;
};

// Marked noreturn so the readers below can return their value right after a failed check without a
// dead branch.
[[noreturn]] void refuse(const QString &where, const QString &problem)
{
    throw Refusal{where + QStringLiteral(": ") + problem};
}

// Only unknown keys are refused, which turns a misspelled key into an error instead of a silently
// kept default; absent keys are fine.
void requireOnlyKeys(const QJsonObject &object, const QString &where, const QStringList &known)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            refuse(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
}

QString stringAt(const QJsonValue &value, const QString &where)
{
    if (!value.isString())
        refuse(where, QStringLiteral("must be a text"));
    return value.toString();
}

bool boolAt(const QJsonValue &value, const QString &where)
{
    if (!value.isBool())
        refuse(where, QStringLiteral("must be true or false"));
    return value.toBool();
}

uint32_t unsignedAt(const QJsonValue &value, const QString &where)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 4294967295.0 || std::floor(number) != number)
        refuse(where, QStringLiteral("must be a whole number from 0 to 4294967295"));
    return uint32_t(number);
}

QByteArray hexAt(const QJsonValue &value, const QString &where)
{
    QString text = stringAt(value, where);
    // Whitespace anywhere is dropped first, so "00 ff\n10" reads as the three bytes 00 FF 10.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    // Either letter case is accepted.
    const bool allHex = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    });
    // An odd digit count such as "ABC" is refused; an empty text passes and gives no bytes.
    if (!allHex || text.size() % 2 != 0)
        refuse(where, QStringLiteral("must be hexadecimal bytes (pairs of 0-9, A-F)"));
    return QByteArray::fromHex(text.toLatin1());
}

uint32_t propertyNumber(const QString &key, const QString &where)
{
    bool ok = false;
    // Base 10 only: "27" gives 27, while "0x1B" or "-1" fail.
    const uint number = key.toUInt(&ok);
    if (!ok)
        refuse(where, QStringLiteral("property \"%1\" is not a decimal number").arg(key));
    return number;
}

QSet<uint32_t> propertyNumbersAt(const QJsonValue &value, const QString &where)
{
    if (!value.isArray())
        refuse(where, QStringLiteral("must be an array of property numbers"));
    const QJsonArray entries = value.toArray();
    QSet<uint32_t> numbers;
    // Duplicates collapse: [5, 5, 7] gives the set {5, 7}. Each entry is located as where[i].
    for (int i = 0; i < entries.size(); ++i)
        numbers.insert(unsignedAt(entries[i], QStringLiteral("%1[%2]").arg(where).arg(i)));
    return numbers;
}

QJsonObject objectAt(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        refuse(where, QStringLiteral("must be an object"));
    return value.toObject();
}

uint32_t colourSpaceAt(const QJsonValue &value, const QString &where)
{
    // A number is taken as the raw value. A text is packed from exactly four characters, first
    // character in the lowest byte: "YUY2" gives 0x59 | 0x55<<8 | 0x59<<16 | 0x32<<24 =
    // 0x32595559.
    if (!value.isString())
        return unsignedAt(value, where);
    const QByteArray fourCc = value.toString().toLatin1();
    if (fourCc.size() != 4)
        refuse(where, QStringLiteral("a FourCC text must have 4 characters"));
    return uint32_t(uint8_t(fourCc[0])) | uint32_t(uint8_t(fourCc[1])) << 8 |
           uint32_t(uint8_t(fourCc[2])) << 16 | uint32_t(uint8_t(fourCc[3])) << 24;
}

InputFormat inputAt(const QJsonValue &value, const QString &where)
{
    const QJsonObject object = objectAt(value, where);
    requireOnlyKeys(object, where,
                    {"colourSpace", "width", "height", "interlaced", "frameRate", "audioChannels",
                     "audioBitsPerSample", "audioSampleRate"});
    // Starts from the InputFormat defaults, and each key present overwrites one field, so
    // {"width": 1280} keeps height 1080.
    InputFormat format;
    const auto field = [&](const char *key) { return where + QLatin1Char('.') + key; };
    if (object.contains("colourSpace"))
        format.colourSpace = colourSpaceAt(object["colourSpace"], field("colourSpace"));
    if (object.contains("width"))
        format.width = unsignedAt(object["width"], field("width"));
    if (object.contains("height"))
        format.height = unsignedAt(object["height"], field("height"));
    if (object.contains("interlaced"))
        format.interlaced = boolAt(object["interlaced"], field("interlaced"));
    if (object.contains("frameRate")) {
        const QJsonValue rate = object["frameRate"];
        // Unlike the other fields, fractions are allowed here, e.g. 59.94; negative values and
        // non-numbers are refused.
        if (!rate.isDouble() || rate.toDouble() < 0)
            refuse(field("frameRate"), QStringLiteral("must be a number of at least 0"));
        format.frameRate = rate.toDouble();
    }
    if (object.contains("audioChannels"))
        format.audioChannels = unsignedAt(object["audioChannels"], field("audioChannels"));
    if (object.contains("audioBitsPerSample"))
        format.audioBitsPerSample =
            unsignedAt(object["audioBitsPerSample"], field("audioBitsPerSample"));
    if (object.contains("audioSampleRate"))
        format.audioSampleRate = unsignedAt(object["audioSampleRate"], field("audioSampleRate"));
    return format;
}

uint32_t firmwareVersionAt(const QJsonValue &value, const QString &where)
{
    // A plain number is used as the encoded version as it stands; a text goes through
    // parseFirmwareVersion.
    if (!value.isString())
        return unsignedAt(value, where);
    uint32_t version = 0;
    if (!parseFirmwareVersion(value.toString(), &version))
        refuse(where, QStringLiteral("must be \"major.minor.patch\" with parts 0-255"));
    return version;
}

QVector<QByteArray> edidSlotsAt(const QJsonValue &value, const QString &where)
{
    if (!value.isArray())
        refuse(where, QStringLiteral("must be an array of up to 4 hexadecimal blocks"));
    const QJsonArray entries = value.toArray();
    // Fewer than EdidSlotCount entries are accepted; entry i fills slot i + 1.
    if (entries.size() > EdidSlotCount)
        refuse(where, QStringLiteral("has %1 slots, at most 4 exist").arg(entries.size()));
    QVector<QByteArray> blocks;
    for (int i = 0; i < entries.size(); ++i) {
        const QString slotWhere = QStringLiteral("%1[%2]").arg(where).arg(i);
        const QByteArray block = hexAt(entries[i], slotWhere);
        // Each block must be exactly EdidBlockSize bytes after whitespace removal, so an empty
        // text is refused here.
        if (block.size() != EdidBlockSize)
            refuse(slotWhere,
                   QStringLiteral("an EDID block has 256 bytes, this one %1").arg(block.size()));
        blocks << block;
    }
    return blocks;
}

DeviceSetup deviceAt(const QJsonValue &value, const QString &where)
{
    const QJsonObject object = objectAt(value, where);
    requireOnlyKeys(object, where,
                    {"hardwareId", "description", "devicePath", "modelName", "serial",
                     "firmwareVersion", "failOpen", "bootLoader", "recoverable", "lockOnOpen",
                     "streaming", "silentReads", "firmwareStepMs", "input", "properties", "buffers",
                     "edidSlots", "failProperties", "ignoreWrites"});
    const auto field = [&](const char *key) { return where + QLatin1Char('.') + key; };
    // Fields absent from the object keep the DeviceSetup defaults.
    DeviceSetup setup;
    if (object.contains("hardwareId")) {
        // Uppercased before the check, so "4f195300" is accepted and stored as "4F195300".
        setup.hardwareId = stringAt(object["hardwareId"], field("hardwareId")).toUpper();
        // static: compiled once and reused on every call.
        static const QRegularExpression eightHex(QStringLiteral("^[0-9A-F]{8}$"));
        if (!eightHex.match(setup.hardwareId).hasMatch())
            refuse(field("hardwareId"), QStringLiteral("must be 8 hexadecimal characters"));
    }
    if (object.contains("description"))
        setup.description = stringAt(object["description"], field("description"));
    if (object.contains("devicePath"))
        setup.devicePath = stringAt(object["devicePath"], field("devicePath"));
    if (object.contains("modelName"))
        setup.modelName = stringAt(object["modelName"], field("modelName"));
    // Stored as Latin-1 bytes.
    if (object.contains("serial"))
        setup.serial = stringAt(object["serial"], field("serial")).toLatin1();
    if (object.contains("firmwareVersion"))
        setup.firmwareVersion =
            firmwareVersionAt(object["firmwareVersion"], field("firmwareVersion"));
    if (object.contains("failOpen"))
        setup.failOpen = boolAt(object["failOpen"], field("failOpen"));
    if (object.contains("bootLoader"))
        setup.bootLoader = boolAt(object["bootLoader"], field("bootLoader"));
    if (object.contains("recoverable"))
        setup.recoverable = boolAt(object["recoverable"], field("recoverable"));
    if (object.contains("lockOnOpen"))
        setup.lockOnOpen = boolAt(object["lockOnOpen"], field("lockOnOpen"));
    if (object.contains("streaming"))
        setup.streaming = boolAt(object["streaming"], field("streaming"));
    if (object.contains("silentReads"))
        setup.silentReads = boolAt(object["silentReads"], field("silentReads"));
    if (object.contains("firmwareStepMs"))
        setup.firmwareStepMs = unsignedAt(object["firmwareStepMs"], field("firmwareStepMs"));
    // null is not the same as an absent key. null clears hasSignal and leaves input at its
    // defaults, an absent key keeps both defaults, and an object sets the input.
    if (object.contains("input") && object["input"].isNull())
        setup.hasSignal = false;
    else if (object.contains("input"))
        setup.input = inputAt(object["input"], field("input"));
    if (object.contains("properties")) {
        const QJsonObject properties = objectAt(object["properties"], field("properties"));
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString at = field("properties") + QLatin1Char('.') + it.key();
            // Keys are decimal property numbers. A key that fails is reported at the map's path,
            // not at its own. Keys naming the same number, such as "27" and "027", write to one
            // entry.
            setup.properties[propertyNumber(it.key(), field("properties"))] =
                unsignedAt(it.value(), at);
        }
    }
    if (object.contains("buffers")) {
        const QJsonObject buffers = objectAt(object["buffers"], field("buffers"));
        for (auto it = buffers.begin(); it != buffers.end(); ++it) {
            const QString at = field("buffers") + QLatin1Char('.') + it.key();
            // Values are hexadecimal bytes, stored as given at any length.
            setup.buffers[propertyNumber(it.key(), field("buffers"))] = hexAt(it.value(), at);
        }
    }
    if (object.contains("edidSlots"))
        setup.edidSlots = edidSlotsAt(object["edidSlots"], field("edidSlots"));
    if (object.contains("failProperties"))
        setup.failProperties = propertyNumbersAt(object["failProperties"], field("failProperties"));
    if (object.contains("ignoreWrites"))
        setup.ignoreWrites = propertyNumbersAt(object["ignoreWrites"], field("ignoreWrites"));
    return setup;
}

QList<DeviceSetup> worldAt(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Syntax errors are located by byte offset, since no key path exists yet.
    if (parseError.error != QJsonParseError::NoError)
        refuse(QStringLiteral("offset %1").arg(parseError.offset),
               QStringLiteral("not valid JSON (%1)").arg(parseError.errorString()));
    if (!document.isObject())
        refuse(QStringLiteral("top level"), QStringLiteral("must be an object"));
    const QJsonObject world = document.object();
    // "devices" must be the only key. A missing "devices" comes back as undefined and fails the
    // array check below.
    requireOnlyKeys(world, QStringLiteral("top level"), {"devices"});
    const QJsonValue devices = world["devices"];
    if (!devices.isArray())
        refuse(QStringLiteral("devices"), QStringLiteral("must be an array"));
    QList<DeviceSetup> setups;
    const QJsonArray list = devices.toArray();
    // An empty array gives an empty world; the first bad device refuses the whole file.
    for (int i = 0; i < list.size(); ++i)
        setups << deviceAt(list[i], QStringLiteral("devices[%1]").arg(i));
    return setups;
}

} // namespace

bool parseWorldJson(const QByteArray &json, const QString &source, QList<DeviceSetup> *devices,
                    QString *error)
{
    // Only Refusal is caught here; it is what refuse throws.
    try {
        *devices = worldAt(json);
        return true;
    } catch (const Refusal &refusal) {
        // A refused world leaves *devices empty, never partly filled.
        devices->clear();
        *error = QStringLiteral("world file %1 refused: %2").arg(source, refusal.message);
        return false;
    }
}

bool readWorldBytes(const QString &path, QByteArray *content, QString *error)
{
    // Cleared first so that every failure returns with empty content.
    content->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("world file %1 refused: cannot open it (%2)")
                     .arg(path, file.errorString());
        return false;
    }
    // Checked before reading, so an oversized file is not loaded at all; the capped read below
    // limits the bytes taken even if the file grows after this check.
    if (file.size() > MaximumWorldFileSize) {
        *error = QStringLiteral("world file %1 refused: larger than %2 bytes")
                     .arg(path)
                     .arg(MaximumWorldFileSize);
        return false;
    }
    *content = file.read(MaximumWorldFileSize);
    return true;
}

bool readWorldFile(const QString &path, QList<DeviceSetup> *devices, QString *error)
{
    // Cleared first so a file that cannot be opened also leaves an empty list. Parsing runs only
    // after the bytes were read, with the path as the source in messages.
    devices->clear();
    QByteArray content;
    return readWorldBytes(path, &content, error) && parseWorldJson(content, path, devices, error);
}

} // namespace qcapsim
