// Level of one channel of an audio buffer, in decibels relative to full scale.
#pragma once

#include <cstdint>

namespace qcapsim {

constexpr double SilenceDb = -100.0; // what silence and unreadable buffers report

// RMS level of channel `channel` of interleaved little-endian 16-bit samples;
// SilenceDb for silence, an empty buffer or a format other than 16-bit.
double channelLevelDb(const uint8_t *samples, uint32_t byteCount, uint32_t channels,
                      uint32_t bitsPerSample, uint32_t channel);

} // namespace qcapsim
