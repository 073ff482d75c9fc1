// The current input format of a device and the texts derived from it.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>

struct InputFormat
{
    uint32_t colourSpace = 0xFFFFFFFF; // not yet known
    uint32_t pixelFormat = 0;          // QVideoFrame::PixelFormat value
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    int32_t interlaced = 0;
    double frameRate = 0;
    uint32_t audioChannels = 0;
    uint32_t audioBitsPerSample = 0;
    uint32_t audioSampleRate = 0;
};

// Sets pixelFormat and bytesPerLine from colourSpace and width.
void applyColourSpace(InputFormat &format);

// The text the user reads for a status word: "1920x1080p @60.00" for
// "Signal Lock", "no signal" for anything else.
QString signalDisplayText(const QString &statusWord, const InputFormat &format);

// The format a person reads: width, height, interlaced (bool), frameRate,
// colourSpace (a FourCC text such as "YUY2", or the number of a plain RGB
// layout), audioChannels, audioBitsPerSample, audioSampleRate.
QVariantMap inputFormatFields(const InputFormat &format);
