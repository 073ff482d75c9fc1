#include "ProgressFollower.h"

#include "EngineActions.h"
#include "Output.h"
#include "Wait.h"

#include <QJsonObject>

#include <cstdio>
#include <limits>

namespace {

constexpr int doneReading = 100;
constexpr int failedReading = -1;
constexpr int barWidth = 40;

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
}

ExitCode ProgressFollower::follow()
{
    m_sinceChange.start();
    const auto ended = [this] { return m_seen && hasEnded(m_last); };
    // Every new reading restarts the clock, so only a silent minute ends the wait.
    waitUntil([&] { return ended() || m_sinceChange.elapsed() >= stallTimeoutMs; },
              std::numeric_limits<int>::max());
    if (m_display == Display::Bar && m_seen)
        std::fputs("\n", stdout);
    if (ended() && m_last == doneReading)
        return Done;
    if (ended())
        output::error(QStringLiteral("The device reported that the update failed."));
    else
        output::error(QStringLiteral("The update made no progress for %1 seconds.")
                          .arg(stallTimeoutMs / 1000));
    return DeviceFailed;
}

void ProgressFollower::onProgress(const QVariant &id, const QVariant &progress)
{
    const int reading = progress.toInt();
    if (!m_accepts(id.toInt(), reading) || (m_seen && hasEnded(m_last)))
        return;
    if (!m_seen || reading != m_last)
        m_sinceChange.restart();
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
        const int filled = qBound(0, progress, doneReading) * barWidth / doneReading;
        const QByteArray bar = "\r[" + QByteArray(filled, '#') +
                               QByteArray(barWidth - filled, ' ') + "] " +
                               QByteArray::number(progress) + "%";
        std::fputs(bar.constData(), stdout);
        std::fflush(stdout);
        break;
    }
    case Display::None:
        break;
    }
}
