// Streaming of a locked device: its test picture at the input's frame rate and
// its tone in real time, each buffer handed to the handle's preview callback on
// the world thread.
#include "SimWorld.h"

#include "TestSignal.h"

namespace qcapsim {

namespace {
// Faster "inputs" than this, which a world file may name, are not streamed.
constexpr double MaximumStreamedFrameRate = 240.0;
} // namespace

struct World::Stream
{
    Stream(const InputFormat &format, std::shared_ptr<TestPicture> sharedPicture)
        : picture(std::move(sharedPicture)), tone(format), frameRate(format.frameRate),
          sampleRate(format.audioSampleRate)
    {
    }

    // Time from one buffer to the next, zero for a kind that is not streamed.
    WorldThread::Clock::duration period(bool video) const
    {
        using Seconds = std::chrono::duration<double>;
        if (video)
            return picture->frameBytes() > 0 && frameRate > 0 &&
                           frameRate <= MaximumStreamedFrameRate
                       ? std::chrono::duration_cast<WorldThread::Clock::duration>(
                             Seconds(1.0 / frameRate))
                       : WorldThread::Clock::duration::zero();
        return tone.framesPerBuffer() > 0
                   ? std::chrono::duration_cast<WorldThread::Clock::duration>(
                         Seconds(double(tone.framesPerBuffer()) / sampleRate))
                   : WorldThread::Clock::duration::zero();
    }

    std::shared_ptr<TestPicture> picture; // shared with the world's other streams of its format
    TestTone tone;
    double frameRate;
    uint32_t sampleRate;
    quint64 frames = 0;  // pictures sent
    quint64 buffers = 0; // tone buffers sent
};

void World::startStreamLocked(HandleKey key, const SimDevice &device)
{
    const int serial = ++m_handles[key].streamSerial;
    if (!device.streams())
        return;
    const auto stream =
        std::make_shared<Stream>(device.input(), m_pictures.pictureFor(device.input()));
    const auto now = WorldThread::Clock::now();
    for (bool video : {true, false}) {
        const auto period = stream->period(video);
        if (period == WorldThread::Clock::duration::zero())
            continue;
        m_thread.postAt([=] { streamTick(key, serial, stream, video, now + period); },
                        now + period);
    }
}

void World::stopStreamLocked(HandleKey key)
{
    ++m_handles[key].streamSerial;
}

void World::streamTick(HandleKey key, int serial, const std::shared_ptr<Stream> &stream, bool video,
                       WorldThread::Clock::time_point due)
{
    bool running = false;
    deliver(key, [&](const OpenHandle &open, SimDevice &, void *handle) -> std::function<void()> {
        if (open.streamSerial != serial)
            return {};
        running = true;
        const auto videoCallback = open.callbacks.videoPreview;
        const auto audioCallback = open.callbacks.audioPreview;
        void *videoUser = open.callbacks.videoPreviewData;
        void *audioUser = open.callbacks.audioPreviewData;
        if (video) {
            const quint64 frame = stream->frames++;
            if (!videoCallback)
                return {};
            return [=] {
                uint8_t *picture = stream->picture->render(frame);
                videoCallback(handle, double(frame) / stream->frameRate, picture,
                              uint32_t(stream->picture->frameBytes()), videoUser);
            };
        }
        const quint64 buffer = stream->buffers++;
        if (!audioCallback)
            return {};
        return [=] {
            QByteArray &samples = stream->tone.next();
            audioCallback(
                handle,
                double(buffer * quint64(stream->tone.framesPerBuffer())) / stream->sampleRate,
                reinterpret_cast<uint8_t *>(samples.data()), uint32_t(samples.size()), audioUser);
        };
    });
    if (!running)
        return;
    const auto next = due + stream->period(video);
    m_thread.postAt([=] { streamTick(key, serial, stream, video, next); }, next);
}

} // namespace qcapsim
