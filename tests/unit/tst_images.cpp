// The pictures the window shows come twice: at their size and, for displays
// scaled by 2 or more, at twice it under the "@2x" name Qt looks for.
#include <QImage>
#include <QtTest>

class TestImages : public QObject
{
    Q_OBJECT
private slots:
    void eachPictureHasATwiceAsLargeVersion_data();
    void eachPictureHasATwiceAsLargeVersion();
};

void TestImages::eachPictureHasATwiceAsLargeVersion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << QStringLiteral("logo") << QSize(519, 270);
    for (const char *icon : {"search", "folder", "mute-volume", "low-volume", "high-volume"})
        QTest::newRow(icon) << QString::fromLatin1(icon) << QSize(32, 32);
}

void TestImages::eachPictureHasATwiceAsLargeVersion()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString base = QStringLiteral(":/desktop/images/") + name;
    const QImage normal(base + QStringLiteral(".png"));
    const QImage doubled(base + QStringLiteral("@2x.png"));
    QCOMPARE(normal.size(), size);
    QCOMPARE(doubled.size(), size * 2);
    // Drawn again at the larger size, not the smaller one with every pixel
    // doubled: taking every second pixel would give the smaller one back.
    QVERIFY(doubled.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation) !=
            normal.convertToFormat(doubled.format()));
}

QTEST_GUILESS_MAIN(TestImages)

#include "tst_images.moc"
