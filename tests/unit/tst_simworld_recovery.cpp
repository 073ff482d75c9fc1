// The recovery stand-ins, used as the engine uses them: the device console tool
// started as a child process, the recovery library loaded from its file.
#include "CameraList.h"
#include "qcap_sim_control.h"

#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ToolsDir = QStringLiteral(VEXON_BINARY_DIR "/tools");

using RecoverFunction = int (*)(int, int, const char *, unsigned long long *);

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

    void recoveryLibraryBringsTheBootLoaderDeviceBack()
    {
        qcapsim::DeviceSetup stuck;
        stuck.bootLoader = true;
        const int device = qcapsim::attach(stuck);
        QVERIFY(availableCameras().isEmpty());

        QLibrary library(ToolsDir + QStringLiteral("/CCUVC.X86.DLL"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        const auto recover =
            reinterpret_cast<RecoverFunction>(library.resolve("CCUVC_RECOVER_GOOD_FIRMWARE"));
        QVERIFY(recover);
        unsigned long long result = 0;
        QCOMPARE(recover(0x04B4, 0x00F3, "/images/fw.img", &result), 0);

        // The library reached this process's world, not a copy of its own.
        QVERIFY(!qcapsim::device(device).bootLoader);
        QCOMPARE(availableCameras().size(), 1);
        const qcapsim::JournalEntry call = qcapsim::journal().last();
        QCOMPARE(call.function, QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"));
        QCOMPARE(call.values, (QList<qlonglong>{0x04B4, 0x00F3}));
        QCOMPARE(call.bytes, QByteArray("/images/fw.img"));
        library.unload();
    }
};

QTEST_GUILESS_MAIN(TestSimWorldRecovery)
#include "tst_simworld_recovery.moc"
