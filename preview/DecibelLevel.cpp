#include "DecibelLevel.h"

int audioLevelFromDb(double dB)
{
    const double level = (dB + 90.0) / 90.0 * 100.0;
    // Clamped before the conversion, so that no measured value (a NaN included)
    // can make the conversion to int undefined.
    if (!(level > 0.0))
        return 0;
    if (level >= 100.0)
        return 100;
    return int(level);
}
