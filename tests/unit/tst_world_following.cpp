// The simulated world follows its file: editing it plugs devices in and out
// (matched by serial text) and changes their inputs; a refused edit changes
// nothing.
#include "LibraryCalls.h"
#include "TestSupport.h"
#include "WorldJson.h"
#include "qcap_sim_control.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::LogCapture;
using testsupport::LogMessage;
using testsupport::openDevice;
using testsupport::writeFile;

namespace {

// Keeps the order of qcapsim::attachedDeviceSetups, so comparisons check both which serials are
// attached and where each stands.
QList<QByteArray> attachedSerials()
{
    QList<QByteArray> serials;
    for (const qcapsim::DeviceSetup &setup : qcapsim::attachedDeviceSetups())
        serials << setup.serial;
    return serials;
}

// What the device-change listeners and the callbacks of one handle saw.
struct Observed
{
    // The listener and the handle callbacks append to the lists while the test reads them through
    // QTRY polling, so every access goes through this lock.
    QMutex mutex;
    QStringList changes; // "+SERIAL" arrived, "-SERIAL" removed
    QStringList events;  // "lock WxH", "no signal", "removed"

    // A pointer to member lets one locked helper fill either list, e.g. add(&Observed::events, "no
    // signal").
    void add(QStringList Observed::*list, const QString &text)
    {
        QMutexLocker locker(&mutex);
        (this->*list) << text;
    }
    // Returns a copy taken under the lock, so the test can compare it while callbacks go on
    // appending.
    QStringList read(QStringList Observed::*list)
    {
        QMutexLocker locker(&mutex);
        return this->*list;
    }
    void clear()
    {
        QMutexLocker locker(&mutex);
        changes.clear();
        events.clear();
    }
};

// Only the width and height are used, and they become "lock WxH"; user is the Observed that
// openWithCallbacks registered.
QRETURN formatChanged(void *, uint32_t, uint32_t, uint32_t width, uint32_t height, QBOOL, double,
                      uint32_t, uint32_t, uint32_t, void *user)
{
    static_cast<Observed *>(user)->add(&Observed::events,
                                       QStringLiteral("lock %1x%2").arg(width).arg(height));
    return 0;
}

QRETURN noSignal(void *, uint32_t, uint32_t, void *user)
{
    static_cast<Observed *>(user)->add(&Observed::events, QStringLiteral("no signal"));
    return 0;
}

QRETURN signalRemoved(void *, uint32_t, uint32_t, void *user)
{
    static_cast<Observed *>(user)->add(&Observed::events, QStringLiteral("removed"));
    return 0;
}

} // namespace

// Each test edits one world file and watches the attached devices, the listener's changes and the
// callbacks of open handles react to it.
class TestWorldFollowing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;
    Observed m_observed;
    // Holds -1 until initTestCase registers the listener; cleanupTestCase removes it by this id.
    int m_listener = -1;

    // Rewrites the world file, in place or through a rename as editors do.
    bool edit(const QByteArray &json, bool byRename = false)
    {
        if (!byRename)
            return writeFile(m_path, json);
        // The new file sits in the same folder, so std::rename replaces world.json in one step and
        // the old file is gone rather than rewritten.
        const QString written = m_dir.filePath(QStringLiteral("world.json.new"));
        // std::rename returns 0 on success; a failed write or rename makes edit return false for
        // the caller's QVERIFY.
        return writeFile(written, json) && std::rename(QFile::encodeName(written).constData(),
                                                       QFile::encodeName(m_path).constData()) == 0;
    }

    void *openWithCallbacks(uint32_t number)
    {
        void *handle = openDevice(number);
        // Without a handle no callbacks are registered and the caller's QVERIFY fails the test.
        if (!handle)
            return nullptr;
        // Each callback gets &m_observed as its user pointer, which the free functions cast back
        // to Observed.
        QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(handle, formatChanged, &m_observed);
        QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(handle, noSignal, &m_observed);
        QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK(handle, signalRemoved, &m_observed);
        return handle;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("world.json"));
        // One listener serves every test; init clears what it has seen, so each test starts from
        // an empty change list.
        m_listener = qcapsim::addDeviceChangeListener([this](const qcapsim::DeviceChange &change) {
            const bool arrived = change.kind == qcapsim::DeviceChange::Kind::Arrived;
            m_observed.add(&Observed::changes,
                           (arrived ? QStringLiteral("+") : QStringLiteral("-")) +
                               QString::fromLatin1(change.serial));
        });
    }
    void init()
    {
        // Every test starts from SERIAL-A and SERIAL-B, written before reset because reset loads
        // the world from the file that VEXON_SIM_WORLD names.
        QVERIFY(writeFile(m_path, worldJson({deviceJson("SERIAL-A"), deviceJson("SERIAL-B")})));
        qputenv("VEXON_SIM_WORLD", QFile::encodeName(m_path));
        qcapsim::reset();
        // Cleared after reset, so changes reported while the starting world was built do not reach
        // the test's expectations.
        m_observed.clear();
    }
    void cleanupTestCase()
    {
        qcapsim::removeDeviceChangeListener(m_listener);
        qunsetenv("VEXON_SIM_WORLD");
        qcapsim::reset();
    }

    void devicesComeAndGo_data()
    {
        QTest::addColumn<bool>("byRename");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by a rename") << true;
    }
    void devicesComeAndGo()
    {
        QFETCH(bool, byRename);
        // Followed by QTRY_COMPARE because the edit is picked up asynchronously, after the
        // simulator notices the file changed.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-B"), deviceJson("SERIAL-C")}), byRename));
        QTRY_COMPARE(attachedSerials(), (QList<QByteArray>{"SERIAL-B", "SERIAL-C"}));
        // SERIAL-B is matched by serial and stays, so the edit yields exactly two changes: A
        // removed and C arrived.
        QTRY_COMPARE(m_observed.read(&Observed::changes),
                     (QStringList{QStringLiteral("-SERIAL-A"), QStringLiteral("+SERIAL-C")}));
        // B keeps device number 1 from the starting world, where A was 0, rather than being
        // attached anew.
        QCOMPARE(qcapsim::attachedDevices().first(), 1); // the same device B, not a new one
    }

    void unpluggedDeviceTellsItsHandles()
    {
        // Device 0 is SERIAL-A, the one the next edit unplugs.
        void *handle = openWithCallbacks(0);
        QVERIFY(handle);
        // The default input locks at 1920x1080 soon after the device is opened.
        QTRY_COMPARE(m_observed.read(&Observed::events),
                     QStringList{QStringLiteral("lock 1920x1080")});
        QVERIFY(edit(worldJson({deviceJson("SERIAL-B")})));
        QTRY_COMPARE(m_observed.read(&Observed::events),
                     (QStringList{QStringLiteral("lock 1920x1080"), QStringLiteral("removed")}));
        uint32_t value = 0;
        // Once its device is removed, the handle's reads and writes both answer with invalid
        // device.
        QCOMPARE(QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 251, &value),
                 QRESULT(QCAP_RS_ERROR_INVALID_DEVICE));
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 251, 10),
                 QRESULT(QCAP_RS_ERROR_INVALID_DEVICE));

        // Plugged in again it is a new device; the old handle stays dead.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-B"), deviceJson("SERIAL-A")})));
        QTRY_COMPARE(attachedSerials(), (QList<QByteArray>{"SERIAL-B", "SERIAL-A"}));
        // The handle stays bound to the removed device even though a device with the same serial
        // is attached again.
        QCOMPARE(QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 251, &value),
                 QRESULT(QCAP_RS_ERROR_INVALID_DEVICE));
        QCAP_DESTROY(handle);
    }

    void inputChangesReachTheHandles()
    {
        // Device 1 is SERIAL-B; only its input is edited, so no device is plugged in or out.
        void *handle = openWithCallbacks(1);
        QVERIFY(handle);
        QTRY_COMPARE(m_observed.read(&Observed::events),
                     QStringList{QStringLiteral("lock 1920x1080")});
        QVERIFY(edit(worldJson({deviceJson("SERIAL-A"),
                                deviceJson("SERIAL-B", "{\"width\": 1280, \"height\": 720}")})));
        // value(1) gives an empty string until a second event exists, so QTRY can poll without an
        // out-of-range index.
        QTRY_COMPARE(m_observed.read(&Observed::events).value(1), QStringLiteral("lock 1280x720"));
        // A null input takes the signal away, which the handle reports as no signal.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-A"), deviceJson("SERIAL-B", "null")})));
        QTRY_COMPARE(m_observed.read(&Observed::events).value(2), QStringLiteral("no signal"));
        // Without an input argument the device has the default input again and locks at 1920x1080.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-A"), deviceJson("SERIAL-B")})));
        QTRY_COMPARE(m_observed.read(&Observed::events),
                     (QStringList{QStringLiteral("lock 1920x1080"), QStringLiteral("lock 1280x720"),
                                  QStringLiteral("no signal"), QStringLiteral("lock 1920x1080")}));
        // Input edits alone produce neither arrivals nor removals.
        QVERIFY(m_observed.read(&Observed::changes).isEmpty());
        QCAP_DESTROY(handle);
    }

    void deviceWithoutSignalNeverLocks()
    {
        // SERIAL-B is dropped and SERIAL-A loses its input.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-A", "null")})));
        QTRY_COMPARE(attachedSerials(), QList<QByteArray>{"SERIAL-A"});
        // Reopened from the file as it is now: a device whose input is empty.
        qcapsim::reset();
        void *handle = openWithCallbacks(0);
        QVERIFY(handle);
        // An arrival seen takes a poll of the file, longer than a lock after opening.
        QVERIFY(edit(worldJson({deviceJson("SERIAL-A", "null"), deviceJson("SERIAL-C")})));
        // Waiting for SERIAL-C's arrival proves the file was polled again after the open, by which
        // time a device with input would have locked.
        QTRY_COMPARE(attachedSerials(), (QList<QByteArray>{"SERIAL-A", "SERIAL-C"}));
        // The empty list shows that a device opened without input reports neither a lock nor no
        // signal.
        QCOMPARE(m_observed.read(&Observed::events), QStringList());
        QCAP_DESTROY(handle);
    }

    void refusedEditChangesNothing()
    {
        LogCapture log;
        // Truncated JSON with no closing brackets, so the whole edit must be refused.
        QVERIFY(edit("{\"devices\": [ {\"serial\": \"SERIAL-A\"} "));
        // The refusal is logged asynchronously under the vexon.sim category, so the test polls
        // until a message appears.
        QTRY_VERIFY(!log.messagesOf(QStringLiteral("vexon.sim")).isEmpty());
        const LogMessage refusal = log.messagesOf(QStringLiteral("vexon.sim")).first();
        QCOMPARE(refusal.type, QtCriticalMsg);
        QVERIFY2(refusal.text.startsWith(QStringLiteral("world file %1 refused:").arg(m_path)),
                 qPrintable(refusal.text));
        // The refused edit leaves SERIAL-A and SERIAL-B attached as before.
        QCOMPARE(attachedSerials(), (QList<QByteArray>{"SERIAL-A", "SERIAL-B"}));

        // The file is still followed once it is sound again.
        QVERIFY(edit(
            worldJson({deviceJson("SERIAL-A"), deviceJson("SERIAL-B"), deviceJson("SERIAL-C")})));
        // Only SERIAL-C arrives: the refused edit caused no changes, and A and B match the devices
        // already there.
        QTRY_COMPARE(m_observed.read(&Observed::changes), QStringList{QStringLiteral("+SERIAL-C")});
        // A and B keep numbers 0 and 1, and C takes the next one, 2.
        QCOMPARE(qcapsim::attachedDevices(), (QList<int>{0, 1, 2}));
    }

    void sameSerialsPairUpInOrder()
    {
        // Two devices with the same serial are both attached.
        QVERIFY(edit(worldJson({deviceJson("SAME"), deviceJson("SAME")})));
        QTRY_COMPARE(attachedSerials(), (QList<QByteArray>{"SAME", "SAME"}));
        m_observed.clear();
        // With one SAME left, exactly one removal is reported, and one device stays attached
        // rather than both being replaced.
        QVERIFY(edit(worldJson({deviceJson("SAME")})));
        QTRY_COMPARE(m_observed.read(&Observed::changes), QStringList{QStringLiteral("-SAME")});
        QCOMPARE(qcapsim::attachedDevices().size(), 1);
    }
};

// Creates a QCoreApplication without a GUI; QTRY processes its events while it waits.
QTEST_GUILESS_MAIN(TestWorldFollowing)
#include "tst_world_following.moc"
