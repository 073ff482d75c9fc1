// A device's media preview: video frames and audio levels from the library's
// preview callbacks, and the audio renderer started on each "Signal Lock".
#include "DecibelLevel.h"
#include "LibraryCall.h"
#include "PreviewFrame.h"
#include "QcapDevice.h"

#include "qcap.h"

#include <QMetaMethod>

namespace {

// A level the library does not measure shows as silence.
int measuredLevel(const uint8_t *buffer, uint32_t length, const InputFormat &format,
                  uint32_t channel)
{
    double dB = 0;
    if (!succeeded(QCAP_GET_AUDIO_BUFFER_VOLUME_DB(buffer, length, format.audioChannels,
                                                   format.audioBitsPerSample,
                                                   format.audioSampleRate, channel, &dB)))
        return 0;
    return audioLevelFromDb(dB);
}

} // namespace

void QcapDevice::setAudioRenderStatus(QVariant id, QString status)
{
    if (id.toUInt() != m_id || status != QLatin1String("Signal Lock"))
        return;
    const InputFormat format = currentInputFormat();
    m_audioRender.start(int(format.audioChannels), int(format.audioBitsPerSample),
                        int(format.audioSampleRate));
}

uint32_t QcapDevice::videoPreviewCallback(void *, double, uint8_t *buffer, uint32_t length,
                                          void *userData)
{
    static_cast<QcapDevice *>(userData)->takeVideoBuffer(buffer, length);
    return 0;
}

void QcapDevice::takeVideoBuffer(const uint8_t *buffer, uint32_t length)
{
    if (length == 0)
        return;
    if (const auto rate = m_frameRateMeter.frameArrived(FrameRateMeter::Clock::now()))
        emit videoFPS(FrameRateMeter::text(*rate));
    // A frame is a copy of the whole picture: made only while a preview watches.
    static const QMetaMethod videoPreviewSignal =
        QMetaMethod::fromSignal(&QcapDevice::videoPreview);
    if (!isSignalConnected(videoPreviewSignal))
        return;
    const InputFormat format = currentInputFormat();
    // Lets the frame travel through queued connections; repeating it is harmless.
    qRegisterMetaType<std::shared_ptr<QVideoFrame>>("std::shared_ptr<QVideoFrame>");
    const std::shared_ptr<QVideoFrame> frame = m_framePool.makeFrame(
        buffer, length, QSize(int(format.width), int(format.height)), int(format.bytesPerLine),
        QVideoFrame::PixelFormat(format.pixelFormat));
    if (frame)
        emit videoPreview(frame);
}

uint32_t QcapDevice::audioPreviewCallback(void *, double, uint8_t *buffer, uint32_t length,
                                          void *userData)
{
    if (length == 0)
        return 0;
    auto *device = static_cast<QcapDevice *>(userData);
    device->m_audioRender.push(reinterpret_cast<char *>(buffer), length);
    // Measured as push left the buffer, whether or not the renderer plays it.
    const InputFormat format = device->currentInputFormat();
    const int left = measuredLevel(buffer, length, format, 0);
    const int right = measuredLevel(buffer, length, format, 1);
    emit device->audioVolumeDB(left, right);
    return 0;
}
