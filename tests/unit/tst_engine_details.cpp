// The details the engine reports beside its actions for the command line: the
// full serial text, the EDID block read at opening and the input format behind
// each signal status. None of them becomes an action.
#include "Edid.h"
#include "EdidSummary.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace testsupport;

class TestEngineDetails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openingReportsTheFullSerialAndTheEdidBlock();
    void eachSignalStatusFollowsItsInputFormat();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestEngineDetails::init()
{
    qcapsim::reset();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestEngineDetails::cleanup()
{
    m_fixture.reset();
}

void TestEngineDetails::openingReportsTheFullSerialAndTheEdidBlock()
{
    QByteArray block(edidBlockSize, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    qcapsim::clear();
    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    qcapsim::DeviceSetup second =
        deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"));
    second.serial = QByteArrayLiteral("SERIAL1234567XYZ");
    second.edidSlots = {block};
    qcapsim::attach(second);

    QSignalSpy serials(&m_fixture->engine(), &QcapEngine::deviceSerialText);
    QSignalSpy edids(&m_fixture->engine(), &QcapEngine::edidBinaryData);
    QCOMPARE(m_fixture->openReportedDevices(), 2);

    QCOMPARE(serials.size(), 2);
    QCOMPARE(serials.at(1).at(0).toInt(), 1);
    QCOMPARE(serials.at(1).at(1).toString(), QStringLiteral("SERIAL1234567"));
    QCOMPARE(edids.size(), 2);
    QCOMPARE(edids.at(1).at(0).toInt(), 1);
    QCOMPARE(edidFromHexDump(edids.at(1).at(1).toString()), block);

    // The full serial is an action too (the rows' tooltips show it); the EDID
    // block is not: the window's store never hears of it.
    const QStringList types = m_fixture->recorder().types();
    QCOMPARE(types.count(QStringLiteral("deviceSerialText")), 2);
    QVERIFY(!types.contains(QStringLiteral("edidBinaryData")));
}

void TestEngineDetails::eachSignalStatusFollowsItsInputFormat()
{
    QSignalSpy formats(&m_fixture->engine(), &QcapEngine::deviceInputFormat);
    QSignalSpy statuses(&m_fixture->engine(), &QcapEngine::deviceSignalStatus);
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    QTRY_COMPARE(statuses.size(), 2);
    formats.clear();
    statuses.clear();

    const int device = qcapsim::attachedDevices().at(0);
    qcapsim::fireFormatChanged(device,
                               worldFormat(fourCC("NV12"), 720, 576, true, 25.0, 1, 24, 44100));
    QTRY_COMPARE(statuses.size(), 1);
    QCOMPARE(formats.size(), 1);
    QCOMPARE(statuses.at(0).at(1).toString(), QStringLiteral("720x576i @25.00"));
    const QVariantMap expected{{QStringLiteral("width"), 720u},
                               {QStringLiteral("height"), 576u},
                               {QStringLiteral("interlaced"), true},
                               {QStringLiteral("frameRate"), 25.0},
                               {QStringLiteral("colourSpace"), QStringLiteral("NV12")},
                               {QStringLiteral("audioChannels"), 1u},
                               {QStringLiteral("audioBitsPerSample"), 24u},
                               {QStringLiteral("audioSampleRate"), 44100u}};
    QCOMPARE(formats.at(0).at(1).toMap(), expected);

    // A plain RGB layout has no FourCC: its number is given.
    qcapsim::fireFormatChanged(device, worldFormat(1, 640, 480));
    QTRY_COMPARE(formats.size(), 2);
    QCOMPARE(formats.at(1).at(1).toMap().value(QStringLiteral("colourSpace")), QVariant(1u));
    QVERIFY(!m_fixture->recorder().types().contains(QStringLiteral("deviceInputFormat")));
}

QTEST_MAIN(TestEngineDetails)

#include "tst_engine_details.moc"
