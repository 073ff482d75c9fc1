// Handling one 1920x1080 YUY2 buffer, the video callback's whole path up to the
// frame hand-over to a watching preview window, against a plain memcpy of the
// same size in the same run. Both are timed in steady state, in rounds that
// alternate which goes first, so neither pays for first-touch page faults or a
// clock that changes during the run. Prints the median throughputs and their
// ratio; never fails on a timing.
#include "DevicePreview.h"
#include "PreviewFeed.h"
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace testsupport;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr size_t bufferBytes = size_t(width) * height * 2;

// The path keeps a few buffers in flight; this many reach every one of them.
constexpr int warmUpBuffers = 8;
constexpr int rounds = 9;

double gigabytesPerSecond(qint64 nanoseconds, int buffers)
{
    return double(bufferBytes) * buffers / double(nanoseconds);
}

template <typename Handle> qint64 nanosecondsFor(int buffers, Handle handle)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < buffers; ++i)
        handle(i);
    return timer.nsecsElapsed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const int perRound = qMax(1, iterations / rounds);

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

    const auto plainCopy = [&](int i) {
        std::memcpy(copy.data(), delivered.data(), bufferBytes);
        delivered[size_t(i) % bufferBytes] ^= copy[bufferBytes - 1]; // keep the copy alive
    };
    const auto callbackPath = [&](int) {
        device.takeVideoBuffer(delivered.data(), uint32_t(bufferBytes));
    };
    nanosecondsFor(warmUpBuffers, plainCopy);
    nanosecondsFor(warmUpBuffers, callbackPath);

    std::vector<double> plain;
    std::vector<double> frames;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            plain.push_back(gigabytesPerSecond(nanosecondsFor(perRound, plainCopy), perRound));
            frames.push_back(gigabytesPerSecond(nanosecondsFor(perRound, callbackPath), perRound));
        } else {
            frames.push_back(gigabytesPerSecond(nanosecondsFor(perRound, callbackPath), perRound));
            plain.push_back(gigabytesPerSecond(nanosecondsFor(perRound, plainCopy), perRound));
        }
    }

    const double plainMedian = median(plain);
    const double framesMedian = median(frames);
    std::printf("1920x1080 YUY2, %d rounds of %d buffers of %zu bytes\n", rounds, perRound,
                bufferBytes);
    std::printf("  plain memcpy:          %6.2f GB/s\n", plainMedian);
    std::printf("  video callback path:   %6.2f GB/s (%.0f buffers/s)\n", framesMedian,
                framesMedian * 1e9 / double(bufferBytes));
    std::printf("  ratio (goal >= 0.80):  %6.2f\n", framesMedian / plainMedian);
    return 0;
}
