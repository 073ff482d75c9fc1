#include "VolumeScale.h"

#include <limits>

uint32_t volumeToLevel(int volume)
{
    // Truncated through a 64-bit integer, so a negative result wraps like the
    // device's unsigned property instead of being an undefined conversion.
    const auto level = static_cast<int64_t>((double(volume) + 25.0) * 128.0 / 125.0 + 0.5);
    return static_cast<uint32_t>(level);
}

int levelToVolume(uint32_t level)
{
    const auto scaled = static_cast<int64_t>(double(level) * 125.0 / 128.0 + 0.5);
    const int64_t volume = scaled - 25;
    if (volume <= 0)
        return 0;
    if (volume > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(volume);
}
