// What "cmake --install" puts on a machine, installed into a folder of the
// test's own: every file in its place, and the installed vexonctl finding its
// built-in EDID files beside it, as a packaged program must.
#include "VexonctlSandbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Installs the build tree once into a prefix of its own, then checks the installed files and runs
// the installed control program from that prefix.
class InstallTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        // Merged channels let the failure message below show standard output and errors together
        // through one readAll.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), QStringLiteral(VEXON_BINARY_DIR),
                       QStringLiteral("--prefix"), m_prefix.path()});
        // Two minutes before giving up; when initTestCase fails, QtTest skips every other test of
        // the class.
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }

    // Each row gives a path relative to the prefix and whether it must be executable.
    void everyFileIsInPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("program");
        QTest::newRow("window") << "bin/vexon-config" << true;
        QTest::newRow("vexonctl") << "bin/vexonctl" << true;
        QTest::newRow("simulated capture library") << "lib/libvexon_qcap_sim.so" << false;
        // The EDID files sit in a bin folder inside the installed bin folder, beside the programs
        // that look for them.
        QTest::newRow("built-in EDID") << "bin/bin/EDID.TARVELL.bin" << false;
        QTest::newRow("built-in EDID of the largest size")
            << "bin/bin/HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1200p60.bin" << false;
        QTest::newRow("manual page") << "share/man/man1/vexonctl.1" << false;
        QTest::newRow("bash completion") << "share/bash-completion/completions/vexonctl" << false;
        QTest::newRow("desktop entry") << "share/applications/vexon-config.desktop" << false;
        QTest::newRow("icon") << "share/pixmaps/vexon-config.png" << false;
    }

    void everyFileIsInPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, program);
        const QFileInfo installed(m_prefix.filePath(path));
        // isFile is false for a missing path or a folder; the message names the path looked at.
        QVERIFY2(installed.isFile(), qPrintable(installed.filePath()));
        // An empty file would still pass isFile, so its size is checked too.
        QVERIFY(installed.size() > 0);
        // Only the program rows need the executable bit.
        if (program)
            QVERIFY(installed.isExecutable());
    }

    // The built-in EDID choices are files the program finds beside itself.
    void theInstalledVexonctlFindsItsEdidFiles()
    {
        CtlSandbox sandbox;
        const FinishedProgram result = sandbox.run(
            m_prefix.filePath(QStringLiteral("bin/vexonctl")), {"set", "0", "edid=1280x720"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
        // The expected bytes come from the installed copy, so the comparison ties the program's
        // write to that file.
        const QByteArray edid = fileContent(m_prefix.filePath(
            QStringLiteral("bin/bin/HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin")));
        // A short or truncated copy fails here before the write comparison.
        QCOMPARE(edid.size(), 256);
        // The three writes must come in this order, the last carrying the file's bytes as
        // lowercase hex from toHex.
        QCOMPARE(sandbox.writes(), QStringList({"0 978,1", "0 968,0",
                                                "0 965,256 " + QString::fromLatin1(edid.toHex())}));
    }

private:
    // Removed with everything installed into it when the test object is destroyed.
    QTemporaryDir m_prefix;
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
