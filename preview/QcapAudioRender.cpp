/*
 * Serializes start, push and the getters on one mutex. start tears down any earlier output, sizes
 * a fresh ring for the format, then opens a pull-mode output reading through a new
 * QcapAudioDevice. push copies only after an output opened, while the output's reads reach the
 * ring through readQueued without this mutex.
 */
#include "QcapAudioRender.h"

#include "QcapAudioDevice.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAudio, "vexon.audio")

namespace {

// Room for 1024 samples of every channel.
qint64 ringBufferSize(int channels, int sampleSize)
{
    // Two 16-bit channels give 2 * 2 * 1024 = 4096 bytes; bits are truncated to whole bytes, and
    // max keeps negative inputs from giving a negative size.
    return std::max<qint64>(0, qint64(channels) * (sampleSize / 8) * 1024);
}

QAudioFormat outputFormatFor(int channels, int sampleSize, int sampleRate)
{
    QAudioFormat format;
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setChannelCount(channels);
    format.setSampleSize(sampleSize);
    format.setSampleRate(sampleRate);
    format.setSampleType(QAudioFormat::UnSignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}

} // namespace

QcapAudioRender::QcapAudioRender() : QObject(nullptr) {}

QcapAudioRender::~QcapAudioRender()
{
    stopOutput();
}

void QcapAudioRender::start(int channels, int sampleSize, int sampleRate)
{
    QMutexLocker locker(&mutex);
    started = false;
    if (output)
        output->stop();
    output.reset();
    // The output is deleted before the device it reads from.
    audioDevice.reset();
    ring.reset(ringBufferSize(channels, sampleSize));
    format = outputFormatFor(channels, sampleSize, sampleRate);
    output = std::make_unique<QAudioOutput>(QAudioDeviceInfo::defaultOutputDevice(), format);
    audioDevice = std::make_unique<QcapAudioDevice>(this);
    audioDevice->openForOutput();
    output->start(audioDevice.get());
    // Only OpenError counts as failure here; push then drops every buffer until the next start.
    outputOpened = output->error() != QAudio::OpenError;
    started = true;
    qCDebug(lcAudio).nospace() << "audio output " << (outputOpened ? "opened" : "failed to open")
                               << ": " << channels << " channels, " << sampleSize << " bits, "
                               << sampleRate << " Hz";
}

void QcapAudioRender::push(char *data, qint64 length)
{
    QMutexLocker locker(&mutex);
    if (!started || !output || !audioDevice || !outputOpened)
        return;
    ring.push(data, length);
}

void QcapAudioRender::stopOutput()
{
    QMutexLocker locker(&mutex);
    if (output)
        output->stop();
    // Same order as in start: the output goes before its device.
    output.reset();
    audioDevice.reset();
}

bool QcapAudioRender::isStarted() const
{
    QMutexLocker locker(&mutex);
    return started;
}

QAudioFormat QcapAudioRender::outputFormat() const
{
    QMutexLocker locker(&mutex);
    return output ? format : QAudioFormat();
}
