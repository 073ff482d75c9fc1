// How "edid save" reads a Windows path before the file system sees it: the
// null device is written, the device namespace and the reserved device names
// are refused, everything else is a file name.
#include "WindowsNames.h"

#include <QTest>

// Registering the enum as a metatype lets QTest::addColumn<Kind> and QFETCH carry it in the data
// table; without it the column would not compile.
Q_DECLARE_METATYPE(WindowsName::Kind)

class TestWindowsNames : public QObject
{
    Q_OBJECT

private slots:
    void readsThePath_data();
    void readsThePath();
};

void TestWindowsNames::readsThePath_data()
{
    using Kind = WindowsName::Kind;
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("device");
    // A null QString; every row that is not a reserved device expects windowsName to leave the
    // device field empty.
    const QString none;
    // The null device, by its two names only.
    QTest::newRow("NUL") << "NUL" << Kind::NullDevice << none;
    QTest::newRow("nul, lower case") << "nul" << Kind::NullDevice << none;
    // As a C++ literal this is the path \\.\NUL; the device-namespace prefix with NUL still counts
    // as the null device, and so does the forward-slash form below in any letter case.
    QTest::newRow("\\\\.\\NUL") << "\\\\.\\NUL" << Kind::NullDevice << none;
    QTest::newRow("//./Nul") << "//./Nul" << Kind::NullDevice << none;
    // NUL in another form is one of the reserved names.
    QTest::newRow("nul.txt") << "nul.txt" << Kind::ReservedDevice << "NUL";
    QTest::newRow("NUL in a folder") << "C:\\work\\NUL" << Kind::ReservedDevice << "NUL";
    QTest::newRow("\\\\?\\NUL") << "\\\\?\\NUL" << Kind::DeviceNamespace << none;
    // The device namespace.
    QTest::newRow("a disk") << "\\\\.\\PhysicalDrive0" << Kind::DeviceNamespace << none;
    QTest::newRow("a disk, forward slashes")
        << "//./PhysicalDrive0" << Kind::DeviceNamespace << none;
    QTest::newRow("a volume") << "\\\\.\\C:" << Kind::DeviceNamespace << none;
    QTest::newRow("GLOBALROOT") << "\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition0"
                                << Kind::DeviceNamespace << none;
    QTest::newRow("a volume by its name")
        << "\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}" << Kind::DeviceNamespace << none;
    QTest::newRow("an NT device path") << "\\??\\PhysicalDrive0" << Kind::DeviceNamespace << none;
    // The reserved names, in any letter case, folder or extension.
    QTest::newRow("CON") << "CON" << Kind::ReservedDevice << "CON";
    QTest::newRow("prn.bin") << "prn.bin" << Kind::ReservedDevice << "PRN";
    QTest::newRow("AUX in a folder") << "D:/edids/Aux.tar.gz" << Kind::ReservedDevice << "AUX";
    QTest::newRow("COM1") << "COM1" << Kind::ReservedDevice << "COM1";
    QTest::newRow("com9 in a folder") << "C:\\x\\com9.txt" << Kind::ReservedDevice << "COM9";
    // Trailing spaces do not hide the name, and the device is reported without them and
    // upper-cased: "lpt3  " gives "LPT3".
    QTest::newRow("LPT3, trailing spaces") << "lpt3  " << Kind::ReservedDevice << "LPT3";
    QTest::newRow("LPT1 with a stream") << "LPT1:" << Kind::ReservedDevice << "LPT1";
    // A superscript one counts as a port digit; the device comes back with the superscript as
    // written, not turned into "COM1".
    QTest::newRow("COM superscript 1")
        << QStringLiteral("COM\u00b9") << Kind::ReservedDevice << QStringLiteral("COM\u00b9");
    QTest::newRow("CONOUT$") << "conout$" << Kind::ReservedDevice << "CONOUT$";
    // A drive-relative path still ends in CON, so the drive letter does not make it a file.
    QTest::newRow("relative to a drive") << "C:con" << Kind::ReservedDevice << "CON";
    // File names, some close to a device's.
    QTest::newRow("a file") << "edid.bin" << Kind::File << none;
    QTest::newRow("a file in a folder") << "C:\\edids\\monitor.bin" << Kind::File << none;
    // Only the last part of the path is checked; a reserved name used as a folder leaves it a
    // file.
    QTest::newRow("CON as a folder") << "C:\\CON\\edid.bin" << Kind::File << none;
    QTest::newRow("console.bin") << "console.bin" << Kind::File << none;
    // Only one digit follows COM or LPT in a reserved name, so COM10 and COMA are ordinary files.
    QTest::newRow("COM10") << "COM10" << Kind::File << none;
    QTest::newRow("COMA") << "COMA" << Kind::File << none;
    QTest::newRow("nullable") << "nullable" << Kind::File << none;
    QTest::newRow("a long path") << "\\\\?\\C:\\edids\\edid.bin" << Kind::File << none;
    QTest::newRow("a long share path")
        << "\\\\?\\UNC\\server\\share\\edid.bin" << Kind::File << none;
    QTest::newRow("an NT file path") << "\\??\\C:\\edid.bin" << Kind::File << none;
    QTest::newRow("a share") << "\\\\server\\share\\edid.bin" << Kind::File << none;
    QTest::newRow("a share named like a device")
        << "\\\\nul\\share\\edid.bin" << Kind::File << none;
}

void TestWindowsNames::readsThePath()
{
    QFETCH(QString, path);
    QFETCH(WindowsName::Kind, kind);
    QFETCH(QString, device);
    // The kind and the device are checked together, so a right kind with a wrong or leftover
    // device name still fails.
    const WindowsName name = windowsName(path);
    QCOMPARE(name.kind, kind);
    QCOMPARE(name.device, device);
}

// No application object is created, since windowsName works on text alone.
QTEST_APPLESS_MAIN(TestWindowsNames)
#include "tst_windows_names.moc"
