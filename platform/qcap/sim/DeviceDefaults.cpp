/*
 * Builds the simulated devices' identity and settings. defaultWorld gives two streaming devices.
 * completeDeviceSetup derives a device path, hardware path text and plain and buffer property
 * defaults from each setup's hardware id and fields, adding only keys the setup lacks, then fills
 * and sizes the EDID slots. genericEdid assembles a two-block EDID from a fixed table and seals
 * each block's checksum. parseFirmwareVersion packs a dotted three-part version into the
 * property's byte layout.
 */
#include "DeviceDefaults.h"

#include "DeviceProperties.h"

#include <QStringList>

namespace qcapsim {

namespace {

// The first four characters, upper-cased: "abcd1234" gives "ABCD"; a shorter id gives all it has.
QString vendorPart(const QString &hardwareId)
{
    return hardwareId.left(4).toUpper();
}
// Characters four to seven, upper-cased: "abcd1234" gives "1234"; a shorter id gives fewer or
// none.
QString productPart(const QString &hardwareId)
{
    return hardwareId.mid(4, 4).toUpper();
}

// A Windows-style interface path of the capture function, unique per world id.
QString devicePathFor(const QString &hardwareId, int worldId)
{
    // The world id is added to the base number and written as eight zero-padded hex digits, so the
    // same hardware id gets a different path in each world; vendor and product are lower-case here
    // but upper-case in hardwarePathFor.
    return QStringLiteral("\\\\?\\usb#vid_%1&pid_%2&mi_00#7&%3&0&0000#"
                          "{65e8773d-8f56-11d0-a3b9-00a0c9eba6ab}\\global")
        .arg(vendorPart(hardwareId).toLower(), productPart(hardwareId).toLower())
        .arg(0x2a3b4c5du + uint32_t(worldId), 8, 16, QLatin1Char('0'));
}

QByteArray hardwarePathFor(const QString &hardwareId)
{
    return QStringLiteral("USB\\VID_%1&PID_%2&MI_00")
        .arg(vendorPart(hardwareId), productPart(hardwareId))
        .toLatin1();
}

QByteArray littleEndianRecord(std::initializer_list<uint32_t> values)
{
    // Each value becomes four bytes, lowest first: {1920} gives 80 07 00 00.
    QByteArray bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// Makes the 128-byte block starting at offset sum to 0 modulo 256.
void sealEdidBlock(QByteArray &edid, int offset)
{
    uint8_t sum = 0;
    for (int i = offset; i < offset + 127; ++i)
        sum += uint8_t(edid[i]);
    // The sum wraps in 8 bits; storing 256 minus it makes the block total 0. A sum of 0x30 stores
    // 0xD0, and a sum of 0 stores 256, which the byte cast turns into 0.
    edid[offset + 127] = char(uint8_t(256 - sum));
}

} // namespace

QList<DeviceSetup> defaultWorld()
{
    DeviceSetup hdmi;
    hdmi.hardwareId = QStringLiteral("4F195300");
    hdmi.description = QStringLiteral("Vexon HD+");
    hdmi.serial = QByteArrayLiteral("VXH2207000123");
    DeviceSetup sdi;
    sdi.hardwareId = QStringLiteral("4F195301");
    sdi.description = QStringLiteral("Vexon SDI+");
    sdi.serial = QByteArrayLiteral("VXS2207000456");
    // What the user of the run command sees: both devices show a picture.
    hdmi.streaming = sdi.streaming = true;
    return {hdmi, sdi};
}

void completeDeviceSetup(DeviceSetup &setup, int worldId)
{
    // A path the setup already gives is kept; only an empty one is generated.
    if (setup.devicePath.isEmpty())
        setup.devicePath = devicePathFor(setup.hardwareId, worldId);
    const QMap<uint32_t, uint32_t> plainDefaults = {
        {FirmwareVersionProperty, setup.firmwareVersion},
        {TransferPipeProperty, 1},
        {FixedResolutionSwitchProperty, 0},
        {AudioVolumeProperty, 77},
        {AudioInputProperty, 0},
    };
    // Inserting only absent keys lets values the setup already holds win over these defaults.
    for (auto it = plainDefaults.cbegin(); it != plainDefaults.cend(); ++it)
        if (!setup.properties.contains(it.key()))
            setup.properties.insert(it.key(), it.value());
    const QMap<uint32_t, QByteArray> bufferDefaults = {
        {HardwarePathProperty, hardwarePathFor(setup.hardwareId)},
        {SerialTextProperty, setup.serial},
        {FixedResolutionRecordProperty, littleEndianRecord({1920, 1080, 60})},
    };
    for (auto it = bufferDefaults.cbegin(); it != bufferDefaults.cend(); ++it)
        if (!setup.buffers.contains(it.key()))
            setup.buffers.insert(it.key(), it.value());
    // resize leaves exactly EdidSlotCount slots, dropping extras and adding empty ones; each empty
    // slot then gets the generic EDID, and every slot is cut or zero-padded to EdidBlockSize.
    setup.edidSlots.resize(EdidSlotCount);
    for (QByteArray &slot : setup.edidSlots) {
        if (slot.isEmpty())
            slot = genericEdid();
        slot = slot.leftJustified(EdidBlockSize, '\0', true);
    }
}

QByteArray genericEdid()
{
    // Starts as zeros, so every byte the two tables do not set stays zero until the checksums are
    // written.
    QByteArray edid(EdidBlockSize, '\0');
    const uint8_t base[] = {
        0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, // header
        0x52, 0xcc, 0x02, 0x73, 0x01, 0x00, 0x00, 0x00, // maker "TVL", product, serial
        0x0c, 0x20, 0x01, 0x03, 0x80, 0x50, 0x2d, 0x78, // week 12 of 2022, EDID 1.3
        0x0a, 0x0d, 0xc9, 0xa0, 0x57, 0x47, 0x98, 0x27, // chromaticity
        0x12, 0x48, 0x4c, 0x21, 0x08, 0x00, 0x81, 0x80, // established and standard timings
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        // detailed timing: 1920x1080p60, 148.5 MHz
        0x02, 0x3a, 0x80, 0x18, 0x71, 0x38, 0x2d, 0x40, 0x58, 0x2c, 0x45, 0x00, 0x20, 0xc2, 0x31,
        0x00, 0x00, 0x1e,
        // monitor name "VEXON HD+"
        0x00, 0x00, 0x00, 0xfc, 0x00, 0x56, 0x45, 0x58, 0x4f, 0x4e, 0x20, 0x48, 0x44, 0x2b, 0x0a,
        0x20, 0x20, 0x20,
        // range limits 23-75 Hz, 15-80 kHz, 160 MHz
        0x00, 0x00, 0x00, 0xfd, 0x00, 0x17, 0x4b, 0x0f, 0x50, 0x10, 0x00, 0x0a, 0x20, 0x20, 0x20,
        0x20, 0x20, 0x20,
        // dummy descriptor
        0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00,
        0x01, // one extension block
    };
    // The table must stop one byte short of 128, since sealEdidBlock writes byte 127 itself.
    static_assert(sizeof(base) == 127, "base block without its checksum");
    std::copy(std::begin(base), std::end(base), edid.begin());
    // CTA-861 extension: revision 3, no data blocks, basic audio and YCbCr support.
    const uint8_t extension[] = {0x02, 0x03, 0x04, 0x70};
    // The extension block starts at byte 128; its checksum byte 255 is written by the second seal.
    std::copy(std::begin(extension), std::end(extension), edid.begin() + 128);
    sealEdidBlock(edid, 0);
    sealEdidBlock(edid, 128);
    return edid;
}

bool parseFirmwareVersion(const QString &text, uint32_t *value)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    uint32_t result = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint part = parts[i].toUInt(&ok);
        if (!ok || part > 255)
            return false;
        // Part i lands in byte i, lowest first: "22.07.12" gives 22 | 7<<8 | 12<<16 = 0x000C0716.
        // Two or four parts, an empty or non-numeric part, or one above 255 return false and leave
        // *value untouched.
        result |= part << (8 * i);
    }
    *value = result;
    return true;
}

} // namespace qcapsim
