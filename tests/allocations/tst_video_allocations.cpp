// A delivered video buffer becomes a frame (a copy of the whole picture) only
// while a preview window watches the device: unwatched, the callback's path
// allocates nothing at all; watched, it builds a frame per buffer; once the
// window has gone, nothing again.
#include "AllocationCounter.h"
#include "DevicePreview.h"
#include "PreviewFeed.h"
#include "QcapDevice.h"
#include "qcap_sim_control.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int buffers = 50;

// Allocations of handing `buffers` buffers of this size to the device.
long allocationsOfBuffers(QcapDevice &device, const QByteArray &picture)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(picture.constData());
    AllocationCounter counter;
    for (int i = 0; i < buffers; ++i)
        device.takeVideoBuffer(bytes, uint32_t(picture.size()));
    return counter.count();
}

} // namespace

class TestVideoAllocations : public QObject
{
    Q_OBJECT

private slots:
    void framesAreBuiltOnlyWhileWatched()
    {
        qcapsim::clear();
        qcapsim::DeviceSetup setup;
        setup.lockOnOpen = false;
        const int world = qcapsim::attach(setup);
        QcapDevice device(0, QStringLiteral("RX5120 USB"), 0);
        QVERIFY(device.isOpen());
        qcapsim::fireFormatChanged(world, qcapsim::InputFormat()); // 1920x1080 YUY2
        const QByteArray picture(1920 * 1080 * 2, 'x');
        allocationsOfBuffers(device, picture); // first-use set-up is not the path's

        QCOMPARE(allocationsOfBuffers(device, picture), 0L);

        auto window = std::make_unique<DevicePreview>();
        feedPreview(device, window->watch().value<std::shared_ptr<PreviewMailbox>>());
        QVERIFY(allocationsOfBuffers(device, picture) >= buffers);

        window.reset();
        QCOMPARE(allocationsOfBuffers(device, picture), 0L);
    }
};

QTEST_GUILESS_MAIN(TestVideoAllocations)

#include "tst_video_allocations.moc"
