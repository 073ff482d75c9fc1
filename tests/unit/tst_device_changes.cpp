// Plugged and unplugged devices settle into one search request, held back
// while anything holds a device id.
#include "DeviceChanges.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

class TestDeviceChanges : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test starts without the world variable and with an empty simulation, so the only
        // devices are those the test attaches.
        qunsetenv("VEXON_SIM_WORLD");
        qcapsim::clear();
    }

    void changesSettleIntoOneSearch()
    {
        DeviceChanges changes;
        QSignalSpy due(&changes, &DeviceChanges::searchDue);
        QElapsedTimer sinceLast;
        // Three changes in quick succession: two devices plugged in, then the first unplugged
        // again.
        const int id = qcapsim::attach(
            testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
        qcapsim::attach(
            testsupport::deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+")));
        qcapsim::detach(id);
        // Timing starts after the last change, so the check below measures the quiet period from
        // that change, not from the first.
        sinceLast.start();
        QVERIFY(due.wait());
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(sinceLast.elapsed() >= DeviceChanges::quietMs * 9 / 10,
                 qPrintable(QString::number(sinceLast.elapsed())));
        // Three changes, yet exactly one searchDue.
        QCOMPARE(due.size(), 1);
    }

    void aHolderHoldsTheSearchBack_data()
    {
        QTest::addColumn<bool>("byDestruction");
        QTest::newRow("released") << false;
        QTest::newRow("destroyed") << true;
    }
    void aHolderHoldsTheSearchBack()
    {
        QFETCH(bool, byDestruction);
        DeviceChanges changes;
        QSignalSpy due(&changes, &DeviceChanges::searchDue);
        auto holder = std::make_unique<QObject>();
        changes.setHolding(holder.get(), true);
        // Holds are not counted: the single release or destruction below lifts both calls.
        changes.setHolding(holder.get(), true); // said twice, released once
        qcapsim::attach(
            testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
        // The change arrives through the event loop, so the test waits until DeviceChanges reports
        // that it is holding a search back.
        QTRY_VERIFY(changes.searchHeld());
        QCOMPARE(due.size(), 0);
        if (byDestruction)
            holder.reset();
        else
            changes.setHolding(holder.get(), false);
        // Checked without waiting: the held search is due as soon as the hold ends, whether by
        // release or by the holder's destruction.
        QCOMPARE(due.size(), 1);
        QVERIFY(!changes.searchHeld());
    }

    void nothingChangedNothingDue()
    {
        DeviceChanges changes;
        QSignalSpy due(&changes, &DeviceChanges::searchDue);
        QObject holder;
        changes.setHolding(&holder, true);
        changes.setHolding(&holder, false);
        // With no change pending, ending a hold emits nothing.
        QCOMPARE(due.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDeviceChanges)
#include "tst_device_changes.moc"
