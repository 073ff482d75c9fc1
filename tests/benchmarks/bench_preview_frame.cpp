// Handling one 1920x1080 YUY2 buffer, the video callback's whole path up to the
// frame hand-over to a watching preview window, against a plain memcpy of the
// same size in the same run. Prints both throughputs and their ratio; never
// fails on a timing.
#include "DevicePreview.h"
#include "PreviewFeed.h"
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace testsupport;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr size_t bufferBytes = size_t(width) * height * 2;

double gigabytesPerSecond(qint64 nanoseconds, int iterations)
{
    return double(bufferBytes) * iterations / double(nanoseconds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    int iterations = 300;
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--iterations"));
    if (at >= 0 && at + 1 < arguments.size())
        iterations = qMax(1, arguments.at(at + 1).toInt());

    qcapsim::clear();
    qcapsim::DeviceSetup setup;
    setup.lockOnOpen = false;
    const int world = qcapsim::attach(setup);
    QcapDevice device(0, QStringLiteral("RX5120 USB"), 0);
    if (!device.isOpen())
        return 1;
    qcapsim::fireFormatChanged(world, worldFormat(fourCC("YUY2"), width, height));

    // A watching window whose event loop does not run: the newest frame replaces
    // the one it has not taken.
    DevicePreview window;
    feedPreview(device, window.watch().value<std::shared_ptr<PreviewMailbox>>());

    std::vector<uint8_t> delivered(bufferBytes);
    for (size_t i = 0; i < bufferBytes; ++i)
        delivered[i] = uint8_t(i * 7);
    std::vector<uint8_t> copy(bufferBytes);

    // Warm both paths first.
    std::memcpy(copy.data(), delivered.data(), bufferBytes);
    device.takeVideoBuffer(delivered.data(), uint32_t(bufferBytes));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i) {
        std::memcpy(copy.data(), delivered.data(), bufferBytes);
        delivered[size_t(i) % bufferBytes] ^= copy[bufferBytes - 1]; // keep the copy alive
    }
    const qint64 memcpyNs = timer.nsecsElapsed();

    timer.restart();
    for (int i = 0; i < iterations; ++i)
        device.takeVideoBuffer(delivered.data(), uint32_t(bufferBytes));
    const qint64 frameNs = timer.nsecsElapsed();

    const double plain = gigabytesPerSecond(memcpyNs, iterations);
    const double frames = gigabytesPerSecond(frameNs, iterations);
    std::printf("1920x1080 YUY2, %d buffers of %zu bytes\n", iterations, bufferBytes);
    std::printf("  plain memcpy:          %6.2f GB/s\n", plain);
    std::printf("  video callback path:   %6.2f GB/s (%.0f buffers/s)\n", frames,
                iterations * 1e9 / double(frameNs));
    std::printf("  ratio (goal >= 0.80):  %6.2f\n", frames / plain);
    return 0;
}
