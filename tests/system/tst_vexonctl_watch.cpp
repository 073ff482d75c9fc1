// vexonctl watch as a script meets it: started on a world file, it prints one
// JSON line per device plugged in, unplugged or changing its input while the
// file is edited, and it makes way for a changing vexonctl of another process.
#include "ProgramSandbox.h"
#include "WorldJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString vexonctl = QStringLiteral(VEXONCTL_PROGRAM);

// A running watch and what it printed so far.
class Watch
{
public:
    explicit Watch(ProgramSandbox &sandbox)
        : m_process(
              sandbox.startCommand(vexonctl, {QStringLiteral("watch"), QStringLiteral("--json")}))
    {
    }
    ~Watch()
    {
        m_process->terminate();
        m_process->waitForFinished(RunningProgram::startTimeoutMs);
    }

    // Every event line as "EVENT NUMBER SERIAL SIGNAL"; the time is checked here.
    QStringList events()
    {
        m_output += m_process->readAllStandardOutput();
        QStringList events;
        for (const QByteArray &line : m_output.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            const QDateTime time = QDateTime::fromString(
                event.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
            if (!time.isValid() || event.size() != 5)
                events << QStringLiteral("malformed: ") + QString::fromUtf8(line);
            else
                events << QStringLiteral("%1 %2 %3 %4")
                              .arg(event.value(QStringLiteral("event")).toString())
                              .arg(event.value(QStringLiteral("number")).toInt())
                              .arg(event.value(QStringLiteral("serial")).toString(),
                                   event.value(QStringLiteral("signal")).toString());
        }
        return events;
    }
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process->readAllStandardError());
        return m_errors;
    }
    bool isRunning() const { return m_process->state() == QProcess::Running; }
    // The exit code once the watch ended by itself, else -1.
    int exitCode() const
    {
        return m_process->state() == QProcess::NotRunning &&
                       m_process->exitStatus() == QProcess::NormalExit
                   ? m_process->exitCode()
                   : -1;
    }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QString m_errors;
};

} // namespace

class VexonctlWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void watchSeesEachChange()
    {
        ProgramSandbox sandbox;
        QVERIFY(sandbox.useWorld(
            worldJson({deviceJson("WATCH000000A1"), deviceJson("WATCH000000B2")})));
        Watch watch(sandbox);
        QTRY_VERIFY_WITH_TIMEOUT(watch.errors().contains(QStringLiteral("Watching 2 devices")),
                                 RunningProgram::startTimeoutMs);
        QCOMPARE(watch.events(), QStringList());

        // Plugged in.
        QVERIFY(
            sandbox.useWorld(worldJson({deviceJson("WATCH000000A1"), deviceJson("WATCH000000B2"),
                                        deviceJson("WATCH000000C3")})));
        QTRY_COMPARE(watch.events(),
                     QStringList{QStringLiteral("arrived 2 WATCH000000C3 1920x1080p @60.00")});

        // The input of one device changes, then carries no signal.
        QVERIFY(sandbox.useWorld(
            worldJson({deviceJson("WATCH000000A1"),
                       deviceJson("WATCH000000B2", "{\"width\": 1280, \"height\": 720}"),
                       deviceJson("WATCH000000C3")})));
        QTRY_COMPARE(watch.events().value(1),
                     QStringLiteral("signal 1 WATCH000000B2 1280x720p @60.00"));
        QVERIFY(sandbox.useWorld(
            worldJson({deviceJson("WATCH000000A1"), deviceJson("WATCH000000B2", "null"),
                       deviceJson("WATCH000000C3")})));
        QTRY_COMPARE(watch.events().value(2), QStringLiteral("signal 1 WATCH000000B2 no signal"));

        // A refused edit changes nothing; the next sound one unplugs the first device
        // (whose handle reports its signal gone first).
        QVERIFY(sandbox.useWorld("{\"devices\": ["));
        QVERIFY(sandbox.useWorld(
            worldJson({deviceJson("WATCH000000B2", "null"), deviceJson("WATCH000000C3")})));
        QTRY_VERIFY(watch.events().contains(QStringLiteral("removed 0 WATCH000000A1 no signal")));
        QCOMPARE(watch.events().mid(3),
                 (QStringList{QStringLiteral("signal 0 WATCH000000A1 no signal"),
                              QStringLiteral("removed 0 WATCH000000A1 no signal")}));
        QVERIFY(watch.isRunning());
    }

    void watchStepsAsideForAChange()
    {
        ProgramSandbox sandbox;
        QVERIFY(sandbox.useWorld(worldJson({deviceJson("WATCH000000A1")})));
        Watch watch(sandbox);
        QTRY_VERIFY_WITH_TIMEOUT(watch.errors().contains(QStringLiteral("Watching 1 devices")),
                                 RunningProgram::startTimeoutMs);

        const FinishedProgram set = sandbox.run(
            vexonctl, {QStringLiteral("set"), QStringLiteral("0"), QStringLiteral("volume=40")},
            30000);
        QVERIFY2(set.finished, "the change waited for the watch");
        QCOMPARE(set.exitCode, 0);
        QTRY_VERIFY(
            watch.errors().contains(QStringLiteral("The change has finished; watching again.")));
        QVERIFY(
            watch.errors().contains(QStringLiteral("Another vexonctl is changing the devices")));
        QVERIFY(watch.isRunning());
        QCOMPARE(watch.events(), QStringList());
    }

    // The window waits for nothing but a change: a watch makes way for it and ends,
    // since only one program drives the devices while the window runs.
    void watchMakesWayForTheWindow()
    {
        ProgramSandbox sandbox;
        QVERIFY(sandbox.useWorld(worldJson({deviceJson("WATCH000000A1")})));
        Watch watch(sandbox);
        QTRY_VERIFY_WITH_TIMEOUT(watch.errors().contains(QStringLiteral("Watching 1 devices")),
                                 RunningProgram::startTimeoutMs);

        // Only the window's calls are journalled.
        const QString journalPath = sandbox.useJournal();
        sandbox.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sandbox.setEnvironment(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        const auto window = sandbox.start();
        QVERIFY2(QTest::qWaitFor(
                     [&] { return journalCallCount(fileContent(journalPath), "QCAP_CREATE") == 1; },
                     RunningProgram::startTimeoutMs),
                 qPrintable(window->output()));
        QTRY_COMPARE_WITH_TIMEOUT(watch.exitCode(), 3, RunningProgram::startTimeoutMs);
        QVERIFY2(watch.errors().contains(
                     QStringLiteral("The Vexon+ configuration tool is running; close its window "
                                    "first")),
                 qPrintable(watch.errors()));
        QVERIFY(window->isRunning());
    }
};

QTEST_GUILESS_MAIN(VexonctlWatchTest)
#include "tst_vexonctl_watch.moc"
