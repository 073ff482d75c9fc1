/*
 * Measures one channel's level by summing squared samples over whole interleaved frames, taking
 * the root mean, scaling full scale to 1.0 and converting to decibels, never below SilenceDb.
 */
#include "AudioLevel.h"

#include <algorithm>
#include <cmath>

namespace qcapsim {

double channelLevelDb(const uint8_t *samples, uint32_t byteCount, uint32_t channels,
                      uint32_t bitsPerSample, uint32_t channel)
{
    if (!samples || bitsPerSample != 16 || channels == 0 || channel >= channels)
        return SilenceDb;
    const uint64_t frameBytes = uint64_t(channels) * 2;
    // A trailing partial frame is ignored: 2 channels and 10 bytes give 4-byte frames and 2
    // frames.
    const uint64_t frames = byteCount / frameBytes;
    if (frames == 0)
        return SilenceDb;
    double sumOfSquares = 0;
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const uint8_t *sample = samples + frame * frameBytes + uint64_t(channel) * 2;
        const int16_t value = int16_t(uint16_t(sample[0]) | uint16_t(sample[1]) << 8);
        sumOfSquares += double(value) * double(value);
    }
    const double rms = std::sqrt(sumOfSquares / double(frames)) / 32768.0;
    if (rms <= 0)
        return SilenceDb;
    return std::max(SilenceDb, 20.0 * std::log10(rms));
}

} // namespace qcapsim
