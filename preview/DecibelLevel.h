// The audio level shown for a channel: 0..100 from the decibels the capture
// library measures, -90 dB and below being 0 and 0 dB and above 100.
#pragma once

// (dB + 90) / 90 * 100, truncated toward zero, then clamped to 0..100.
int audioLevelFromDb(double dB);
