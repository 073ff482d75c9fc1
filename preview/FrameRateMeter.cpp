/*
 * Measures frame rate by counting buffers per window of at least a second.
 */
#include "FrameRateMeter.h"

std::optional<double> FrameRateMeter::frameArrived(Clock::time_point now)
{
    const bool paused = m_windowStart && now - m_lastArrival > std::chrono::seconds(1);
    m_lastArrival = now;
    if (!m_windowStart || paused) {
        m_windowStart = now;
        m_framesInWindow = 0;
        return std::nullopt;
    }
    ++m_framesInWindow;
    const std::chrono::duration<double> elapsed = now - *m_windowStart;
    if (elapsed < std::chrono::seconds(1))
        return std::nullopt;
    // The opening buffer is not counted: it plus 60 more, the last 1.0 s later, give 60 / 1.0 =
    // 60.0.
    const double rate = m_framesInWindow / elapsed.count();
    m_windowStart = now;
    m_framesInWindow = 0;
    return rate;
}

QString FrameRateMeter::text(double framesPerSecond)
{
    return QString::number(framesPerSecond, 'f', 1);
}
