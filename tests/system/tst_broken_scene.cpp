// A root scene that does not load ends the program with -1, after the
// framework has logged why, and before any engine exists.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"

#include <QtTest>

class BrokenSceneTest : public QObject
{
    Q_OBJECT

private slots:
    void endsWithMinusOneWithoutAnEngine();

private:
    VirtualDisplay m_display;
};

void BrokenSceneTest::endsWithMinusOneWithoutAnEngine()
{
    QVERIFY(m_display.isRunning());
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString journalPath = sandbox.useJournal();

    const auto program = sandbox.start(QStringLiteral(VEXON_BROKEN_SCENE_PROGRAM));
    QVERIFY2(program->waitForExit(), qPrintable(program->output()));
    QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process().exitCode(), 255);
    QVERIFY2(program->output().contains(QStringLiteral("qrc:/broken-scene/main.qml:8")),
             qPrintable(program->output()));
    QVERIFY(!program->output().contains(logLine::listening));

    // An engine would have configured the capture library at once.
    QFile journal(journalPath);
    QVERIFY(!journal.exists() || (journal.open(QIODevice::ReadOnly) && journal.size() == 0));
}

QTEST_GUILESS_MAIN(BrokenSceneTest)

#include "tst_broken_scene.moc"
