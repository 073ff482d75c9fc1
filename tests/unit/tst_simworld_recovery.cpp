// The recovery stand-ins, used as the engine uses them: the device console tool
// started as a child process, the recovery library loaded from its file.
#include "CameraList.h"
#include "qcap_sim_control.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString ToolsDir = QStringLiteral(VEXON_BINARY_DIR "/tools");

using RecoverFunction = int (*)(int, int, const char *, unsigned long long *);

// Loads the recovery library from its file and calls it for the boot loader's
// USB IDs, as the engine does: the result slot it wrote (preset to 7), or
// nothing when it could not be called or did not return 0.
std::optional<unsigned long long> runRecoveryLibrary(const QByteArray &image)
{
    QLibrary library(ToolsDir + QStringLiteral("/CCUVC.X86.DLL"));
    const auto recover =
        reinterpret_cast<RecoverFunction>(library.resolve("CCUVC_RECOVER_GOOD_FIRMWARE"));
    unsigned long long result = 7;
    const bool called = recover && recover(0x04B4, 0x00F3, image.constData(), &result) == 0;
    library.unload();
    return called ? std::optional<unsigned long long>(result) : std::nullopt;
}

} // namespace

class TestSimWorldRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("VEXON_SIM_WORLD");
        qcapsim::clear();
    }

    void deviceConsoleToolRecordsItsArguments()
    {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("devcon.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VEXON_DEVCON_LOG"), logPath);
        const QStringList arguments = {QStringLiteral("update"),
                                       QStringLiteral("./cypress_driver/bin/win81/x64/cyusb3.inf"),
                                       QStringLiteral("USB\\VID_04B4&PID_00F3")};
        for (int run = 0; run < 2; ++run) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(ToolsDir + QStringLiteral("/devcon.exe"), arguments);
            QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 0);
        }
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Each run appends; the third argument keeps its single backslash.
        QCOMPARE(QString::fromUtf8(log.readAll()),
                 (arguments + arguments).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void recoveryLibraryBringsTheBootLoaderDeviceBack_data()
    {
        QTest::addColumn<bool>("recoverable");
        QTest::addColumn<bool>("imageExists");
        QTest::addColumn<bool>("recovered");
        QTest::newRow("recoverable") << true << true << true;
        QTest::newRow("not recoverable") << false << true << false;
        QTest::newRow("image missing") << true << false << false;
    }

    void recoveryLibraryBringsTheBootLoaderDeviceBack()
    {
        QFETCH(bool, recoverable);
        QFETCH(bool, imageExists);
        QFETCH(bool, recovered);
        qcapsim::DeviceSetup stuck;
        stuck.bootLoader = true;
        stuck.recoverable = recoverable;
        const int device = qcapsim::attach(stuck);
        QVERIFY(availableCameras().isEmpty());
        QTemporaryDir dir;
        const QByteArray image = QFile::encodeName(dir.filePath(QStringLiteral("fw.img")));
        if (imageExists) {
            QFile file(QFile::decodeName(image));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("image");
        }

        QCOMPARE(runRecoveryLibrary(image), std::optional<unsigned long long>(recovered ? 1 : 0));

        // The library reached this process's world, not a copy of its own.
        QCOMPARE(qcapsim::device(device).bootLoader, !recovered);
        QCOMPARE(availableCameras().size(), recovered ? 1 : 0);
        const QList<qcapsim::JournalEntry> calls = qcapsim::journal();
        QCOMPARE(calls.first().function, QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"));
        QCOMPARE(calls.first().values, (QList<qlonglong>{0x04B4, 0x00F3}));
        QCOMPARE(calls.first().bytes, image);
        // What the device was loaded with, as an update records it.
        QCOMPARE(calls.size(), recoverable && imageExists ? 2 : 1);
        if (calls.size() == 2) {
            QCOMPARE(calls.last().function, QStringLiteral("SIM_FIRMWARE_READ"));
            QCOMPARE(calls.last().device, device);
            QCOMPARE(calls.last().values, QList<qlonglong>{5});
            QCOMPARE(calls.last().bytes,
                     QCryptographicHash::hash("image", QCryptographicHash::Sha256));
        }
    }

    // A world file says whether its boot-loader device comes back: without the
    // key it does, with "recoverable": false it stays in its boot loader and the
    // library stores 0.
    void worldFileSaysWhetherTheDeviceRecovers_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("recovered");
        QTest::newRow("no key") << QByteArray() << true;
        QTest::newRow("true") << QByteArray(", \"recoverable\": true") << true;
        QTest::newRow("false") << QByteArray(", \"recoverable\": false") << false;
    }

    void worldFileSaysWhetherTheDeviceRecovers()
    {
        QFETCH(QByteArray, keys);
        QFETCH(bool, recovered);
        QString error;
        QVERIFY2(qcapsim::loadWorldJson("{\"devices\": [{\"bootLoader\": true" + keys + "}]}",
                                        QStringLiteral("test world"), &error),
                 qPrintable(error));
        const int device = qcapsim::attachedDevices().value(0, -1);
        QCOMPARE(qcapsim::device(device).recoverable, recovered);
        QTemporaryDir dir;
        const QByteArray image = QFile::encodeName(dir.filePath(QStringLiteral("fw.img")));
        QFile file(QFile::decodeName(image));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("image"), qint64(5));
        file.close();

        QCOMPARE(runRecoveryLibrary(image), std::optional<unsigned long long>(recovered ? 1 : 0));
        QCOMPARE(qcapsim::device(device).bootLoader, !recovered);
        QCOMPARE(availableCameras().size(), recovered ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestSimWorldRecovery)
#include "tst_simworld_recovery.moc"
