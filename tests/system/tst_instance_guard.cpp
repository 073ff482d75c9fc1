// The single-instance guard inside one process: the key rule, the marker's
// lifetime, and a later guard restoring the window of the first one.
#include "OsServices.h"
#include "SingleInstanceApp.h"

#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {
// The same title is given to every guard, so all of them compete for one marker.
const QString title = QStringLiteral("Tarvell Vexon+ configuration tool");
}

// Drives guards directly in this process; a later guard stands for a second start of the program.
class InstanceGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void instanceKeyFollowsTheMachineUuid_data();
    void instanceKeyFollowsTheMachineUuid();
    void fallbackKeyIsTwentyEightPrintableCharacters();
    void markerIsHeldUntilTheFirstGuardIsDestroyed();
    void laterGuardRestoresTheFirstWindow_data();
    void laterGuardRestoresTheFirstWindow();
    void laterGuardWithoutAWindowRestoresNothing();

private:
    // Each test gets its own marker namespace: the marker and the restore
    // socket live beside the device lock.
    std::unique_ptr<QTemporaryDir> m_tmp;
};

// QtTest calls this before each test function and each data row, so no marker or socket survives
// from one to the next.
void InstanceGuardTest::init()
{
    // Assigning a new directory destroys the previous one together with its files.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // Set before any guard exists in the test, so every guard puts its files in this test's
    // directory.
    qputenv("VEXON_DEVICE_LOCK",
            QFile::encodeName(m_tmp->filePath(QStringLiteral("devices.lock"))));
}

void InstanceGuardTest::instanceKeyFollowsTheMachineUuid_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("key");
    const QString fallback = QString::fromLatin1(SingleInstanceApp::fallbackInstanceKey);

    // Four hyphens removed from 36 characters leave the 32 shown.
    QTest::newRow("dashes removed") << "4C4C4544-0042-3510-8052-B4C04F4D3732"
                                    << "4C4C454400423510"
                                       "8052B4C04F4D3732";
    QTest::newRow("case kept") << "ab-CD-ef"
                               << "abCDef";
    QTest::newRow("outer white space") << "  \t1234-5678\r\n"
                                       << "12345678";
    // Traced: removing the hyphen gives "12   34", and each run of white space, tabs included,
    // becomes one space: "12 34 56".
    QTest::newRow("inner white space") << "12 -  34\t\t56"
                                       << "12 34 56";
    QTest::newRow("only the hyphen-minus") << QString::fromUtf8("12\u201334") // en dash stays
                                           << QString::fromUtf8("12\u201334");
    // Once nothing is left after the stripping, the fixed fallback key is used.
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("only dashes") << "----" << fallback;
    QTest::newRow("dashes and white space") << " - \n - " << fallback;
}

void InstanceGuardTest::instanceKeyFollowsTheMachineUuid()
{
    QFETCH(QString, uuid);
    QFETCH(QString, key);
    QCOMPARE(SingleInstanceApp::instanceKeyFor(uuid), key);
}

void InstanceGuardTest::fallbackKeyIsTwentyEightPrintableCharacters()
{
    const QByteArray key(SingleInstanceApp::fallbackInstanceKey);
    QCOMPARE(key.size(), 28);
    // Bytes from '!' to '~' only: the comparison rejects space, control characters and, with a
    // signed char, every byte above 127.
    for (char c : key)
        QVERIFY2(c > ' ' && c <= '~', key.constData());
}

void InstanceGuardTest::markerIsHeldUntilTheFirstGuardIsDestroyed()
{
    // Held in a unique_ptr so it can be destroyed partway through the test.
    auto first = std::make_unique<SingleInstanceApp>();
    QVERIFY(first->isFirstInstance(title));
    {
        // The inner scope ends this refused guard before the third one is made.
        SingleInstanceApp second;
        QVERIFY(!second.isFirstInstance(title));
    }
    // A turned-away guard must not take the marker down with it.
    SingleInstanceApp third;
    QVERIFY(!third.isFirstInstance(title));

    // Destroying the first guard frees the marker, so the next guard wins.
    first.reset();
    SingleInstanceApp next;
    QVERIFY(next.isFirstInstance(title));
}

void InstanceGuardTest::laterGuardRestoresTheFirstWindow_data()
{
    QTest::addColumn<Qt::WindowState>("stateBefore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("minimised") << Qt::WindowMinimized << true;
    QTest::newRow("maximised") << Qt::WindowMaximized << true;
    QTest::newRow("hidden") << Qt::WindowNoState << false;
}

void InstanceGuardTest::laterGuardRestoresTheFirstWindow()
{
    QFETCH(Qt::WindowState, stateBefore);
    QFETCH(bool, shown);
    SingleInstanceApp first;
    QVERIFY(first.isFirstInstance(title));
    QWindow window;
    window.setTitle(title);
    // The window answers requests at the first guard's restore address.
    os::acceptRestoreRequests(&window, first.restoreAddress());
    window.setWindowStates(stateBefore);
    window.setVisible(shown);
    // Confirms the starting state took hold, so the later change can only come from the restore.
    QCOMPARE(window.windowState(), stateBefore);

    SingleInstanceApp second;
    QVERIFY(!second.isFirstInstance(title));
    // The request arrives through the event loop, so QTRY polls, up to five seconds by default.
    QTRY_VERIFY(window.isVisible());
    QTRY_COMPARE(window.windowState(), Qt::WindowNoState);
}

void InstanceGuardTest::laterGuardWithoutAWindowRestoresNothing()
{
    // The first instance is still starting: it holds the marker but does not
    // listen yet. The later start is turned away all the same.
    SingleInstanceApp first;
    QVERIFY(first.isFirstInstance(title));
    SingleInstanceApp second;
    // Set before the call that logs; QtTest also fails the test if no matching message appears.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no running instance")));
    QVERIFY(!second.isFirstInstance(title));
}

// QTEST_MAIN builds a GUI application here, which QWindow needs.
QTEST_MAIN(InstanceGuardTest)

#include "tst_instance_guard.moc"
