// The fixed custom output resolution a device can be switched to.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct FixedResolution
{
    bool enable = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framerate = 0;
};

// "1920x1080@60", or "off": how the fixed output is written and shown.
QString fixedOutputText(const FixedResolution &output);

// The 12-byte device record: width, height, frame rate, little-endian.
constexpr int resolutionRecordSize = 12;
QByteArray encodeResolutionRecord(uint32_t width, uint32_t height, uint32_t framerate);
// Reads width, height and frame rate from a record; missing bytes read as 0.
void decodeResolutionRecord(const QByteArray &record, FixedResolution &resolution);
