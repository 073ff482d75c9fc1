// Frame pacing: swaps that follow each other sooner than the screen refreshes
// are spaced by its refresh interval, every Qt Quick window gets one pacer when
// its native window is made, and only one however often it is asked for.
#include "FramePacer.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

namespace {

// The pacer waits for all but half a millisecond of an interval.
constexpr qint64 marginNs = 500 * 1000;

int pacersOf(const QQuickWindow &window)
{
    return window.findChildren<FramePacer *>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace

class TestFramePacer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FramePacer::paceEveryQuickWindow(); }

    void swapsInARowAreSpacedByTheRefreshInterval()
    {
        QQuickWindow window;
        FramePacer::pace(&window);
        const qint64 intervalNs = qint64(1e9 / window.screen()->refreshRate());
        constexpr int swaps = 6;

        // Swaps that return at once, as on a display that does not wait.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < swaps; ++i)
            emit window.frameSwapped();
        QVERIFY2(timer.nsecsElapsed() >= (swaps - 1) * (intervalNs - marginNs),
                 qPrintable(QString::number(timer.nsecsElapsed() / 1e6) + " ms"));
    }

    void aQuickWindowIsPacedOnceFromItsFirstShow()
    {
        QQuickWindow window;
        window.resize(100, 100);
        QCOMPARE(pacersOf(window), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(pacersOf(window), 1);

        window.hide();
        window.destroy(); // the native window goes, and comes back with the next show
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FramePacer::pace(&window);
        QCOMPARE(pacersOf(window), 1);
    }
};

QTEST_MAIN(TestFramePacer)

#include "tst_frame_pacer.moc"
