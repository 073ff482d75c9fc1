// The frame rate a stream of buffers actually arrives at, measured over windows
// of about a second.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

class FrameRateMeter
{
public:
    using Clock = std::chrono::steady_clock;

    // Counts one buffer arriving at `now`. Once a window of at least a second has
    // passed since the first buffer of the window, returns the rate over it and
    // starts the next window with this buffer. A pause of more than a second
    // (the signal was lost) starts a new window, so it never lowers the rate.
    std::optional<double> frameArrived(Clock::time_point now);

    // "59.9": the rate as the preview shows it.
    static QString text(double framesPerSecond);

private:
    std::optional<Clock::time_point> m_windowStart;
    Clock::time_point m_lastArrival;
    int m_framesInWindow = 0; // buffers after the one that opened the window
};
