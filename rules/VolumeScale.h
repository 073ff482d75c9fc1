// The audio volume scale: the Settings slider's 0..100 against the device's
// level, where 0..100 maps to 26..128.
#pragma once

#include <cstdint>

// The device level for a volume: (v + 25) * 128 / 125 + 0.5, truncated.
uint32_t volumeToLevel(int volume);
// The volume for a device level: level * 125 / 128 + 0.5, truncated, minus 25,
// never below 0 (and saturated at the largest int for absurd levels).
int levelToVolume(uint32_t level);
