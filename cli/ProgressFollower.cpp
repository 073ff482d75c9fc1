/*
 * Follows one update's progress from the engine actions, drops readings the caller's filter
 * rejects, and shows each change as a bar on standard error, as a JSON record, or not at all. The
 * constructor connects to updateProgress and starts a single-shot stall timer. Each changed
 * reading restarts that timer, so the warning comes after that long without a change. follow()
 * runs the event loop until a reading of 100 or -1 has been seen, then turns it into the exit
 * code.
 */
#include "ProgressFollower.h"

#include "EngineActions.h"
#include "Output.h"
#include "Wait.h"

#include <QJsonObject>

#include <limits>

namespace {

constexpr int doneReading = 100;
constexpr int failedReading = -1;
constexpr int barWidth = 40;
constexpr int defaultStallWarningMs = 60000;

// Once a reading of 100 or -1 has been seen, onProgress ignores every later reading.
bool hasEnded(int progress)
{
    return progress == doneReading || progress == failedReading;
}

} // namespace

ProgressFollower::ProgressFollower(EngineActions &actions, Display display,
                                   std::function<bool(int, int)> accepts)
    : m_display(display), m_accepts(std::move(accepts))
{
    connect(&actions, &EngineActions::updateProgress, this, &ProgressFollower::onProgress);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(stallWarningMs());
    connect(&m_stallTimer, &QTimer::timeout, this, &ProgressFollower::warnOfStall);
    m_stallTimer.start();
}

int ProgressFollower::stallWarningMs()
{
    bool given = false;
    const int chosen = qEnvironmentVariableIntValue("VEXONCTL_STALL_WARNING_MS", &given);
    // An unset, unparsable, zero or negative value falls back to 60000 ms.
    return given && chosen > 0 ? chosen : defaultStallWarningMs;
}

ExitCode ProgressFollower::follow()
{
    // Only the device ends the wait: a dead one leaves the user SIGKILL.
    waitUntil([this] { return m_seen && hasEnded(m_last); }, std::numeric_limits<int>::max());
    m_stallTimer.stop();
    if (m_display == Display::Bar)
        output::partialErrorLine(QStringLiteral("\n"));
    if (m_last == doneReading)
        return Done;
    output::error(QStringLiteral("The device reported that the update failed."));
    return DeviceFailed;
}

void ProgressFollower::warnOfStall()
{
    output::notice(QStringLiteral("The update has made no progress for a minute; it goes on, and "
                                  "the device must stay connected until it is done."));
}

void ProgressFollower::onProgress(const QVariant &id, const QVariant &progress)
{
    const int reading = progress.toInt();
    if (!m_accepts(id.toInt(), reading) || (m_seen && hasEnded(m_last)))
        return;
    // Only a change is news, to a person and to a script alike.
    if (m_seen && reading == m_last)
        return;
    m_stallTimer.start();
    m_seen = true;
    m_last = reading;
    show(id.toInt(), reading);
}

void ProgressFollower::show(int id, int progress)
{
    switch (m_display) {
    case Display::JsonLines:
        output::record({{QStringLiteral("device"), id}, {QStringLiteral("progress"), progress}});
        break;
    case Display::Bar: {
        // Example: 37 gives 37*40/100 = 14 '#' and 26 spaces. A reading outside 0..100 is clamped
        // for the bar but printed as it is, so -1 shows an empty bar and "-1%".
        const int filled = qBound(0, progress, doneReading) * barWidth / doneReading;
        output::partialErrorLine(QStringLiteral("\r[") + QString(filled, QLatin1Char('#')) +
                                 QString(barWidth - filled, QLatin1Char(' ')) +
                                 QStringLiteral("] %1%").arg(progress));
        break;
    }
    case Display::None:
        break;
    }
}
