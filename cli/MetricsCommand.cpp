// metrics: the devices as Prometheus gauges, for a textfile collector that a
// timer feeds. It never waits: whenever the devices cannot be read it still
// prints a whole file (vexon_up 0), so the collector never keeps a stale one.
#include "Commands.h"
#include "DeviceMetrics.h"
#include "Output.h"
#include "Session.h"

ExitCode printMetrics(const CommandLine &)
{
    Session session(WhenBusy::NeverWait);
    if (session.open(Session::Access::ReadOnly) != Done) {
        output::line(deviceMetrics::unread().join(QLatin1Char('\n')));
        return Done;
    }
    const deviceMetrics::Exposition exposition =
        deviceMetrics::read(session.roster().devices(), session.roster().unopened());
    output::line(exposition.lines.join(QLatin1Char('\n')));
    for (const int number : exposition.unnamed)
        output::error(QStringLiteral("Device %1 reports no serial text of its own; its metrics "
                                     "are left out.")
                          .arg(number));
    return Done;
}
