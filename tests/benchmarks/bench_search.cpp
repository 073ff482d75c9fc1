// How long a device search takes on a world of 16 devices: from the search
// action until the store lists every row, through the real engine and the real
// store, joined only by actions (no window).
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int worldDevices = 16;
constexpr int waitForRowsMs = 10000;

// Loaded beside the real documents in the recorder's QML engine, so that the
// store listens to the very action creator the engine is wired to.
const char storeRowsDocument[] = R"(
import QtQml 2.15
import "stores"

QtObject {
    readonly property var rows: MainStore.deviceNameModel
}
)";

} // namespace

class BenchSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchListsEveryRow();

private:
    // Emits the search and runs the event loop until `worldDevices` rows are listed.
    bool searchUntilListed();

    std::unique_ptr<testsupport::EngineFixture> m_fixture;
    std::unique_ptr<QObject> m_storeRows;
    QAbstractItemModel *m_rows = nullptr;
};

void BenchSearch::initTestCase()
{
    QString error;
    QVERIFY2(qcapsim::loadWorldFile(QFINDTESTDATA("sixteen-devices.json"), &error),
             qPrintable(error));
    m_fixture = std::make_unique<testsupport::EngineFixture>();
    QQmlComponent component(m_fixture->recorder().qmlEngine());
    component.setData(storeRowsDocument, QUrl(QStringLiteral("qrc:/desktop/qml/StoreRows.qml")));
    m_storeRows.reset(component.create());
    QVERIFY2(m_storeRows, qPrintable(component.errorString()));
    m_rows = m_storeRows->property("rows").value<QAbstractItemModel *>();
    QVERIFY(m_rows);
}

void BenchSearch::cleanupTestCase()
{
    m_storeRows.reset();
    m_fixture.reset();
    qcapsim::clear();
}

bool BenchSearch::searchUntilListed()
{
    QEventLoop loop;
    const auto quitWhenListed = [&] {
        if (m_rows->rowCount() == worldDevices)
            loop.quit();
    };
    const QMetaObject::Connection inserted =
        connect(m_rows, &QAbstractItemModel::rowsInserted, &loop, quitWhenListed);
    QTimer::singleShot(waitForRowsMs, &loop, &QEventLoop::quit);
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    if (m_rows->rowCount() != worldDevices)
        loop.exec();
    disconnect(inserted);
    return m_rows->rowCount() == worldDevices;
}

void BenchSearch::searchListsEveryRow()
{
    QBENCHMARK
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(searchUntilListed(), "not every device was listed");
        // Every search, not only the mean: the figure to read is the slowest.
        std::printf("search listed all %d rows in %lld ms\n", worldDevices, timer.elapsed());
    }
    // Each row carries the id the store handed out in discovery order.
    for (int row = 0; row < worldDevices; ++row)
        QCOMPARE(m_rows->data(m_rows->index(row, 0), m_rows->roleNames().key("id")).toInt(), row);
}

QTEST_MAIN(BenchSearch)
#include "bench_search.moc"
