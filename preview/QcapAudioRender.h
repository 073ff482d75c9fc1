// Plays a device's audio input on the default audio output: the library's
// thread pushes delivered buffers into a small ring, and a QAudioOutput in pull
// mode reads them through a QcapAudioDevice.
#pragma once

#include "AudioRing.h"

#include <QAudioFormat>
#include <QMutex>
#include <QObject>

#include <memory>

class QAudioOutput;
class QcapAudioDevice;

class QcapAudioRender : public QObject
{
    Q_OBJECT
public:
    QcapAudioRender();
    ~QcapAudioRender() override;

    // (Re)creates the output with this format on the calling thread, whose event
    // loop then serves it; the ring is replaced and whatever waited is dropped.
    void start(int channels, int sampleSize, int sampleRate);
    // Offers one delivered buffer, which may be shortened in place. Ignored
    // until a start has opened an output.
    void push(char *data, qint64 length);
    // Stops and deletes the output and its audio device. Call it on the thread
    // that started them, before that thread ends.
    void stopOutput();

    // What the audio device hands the output (see AudioRing::read).
    qint64 readQueued(char *data, qint64 maxSize) { return ring.read(data, maxSize); }

    bool isStarted() const;
    // The format of the current output; an invalid format while there is none.
    QAudioFormat outputFormat() const;

private:
    // Held by start and push: the library's thread must not push while the
    // device's thread replaces the ring and the output.
    mutable QMutex mutex;
    AudioRing ring;
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QcapAudioDevice> audioDevice;
    QAudioFormat format; // the format the output was made for
    bool started = false;
    // Whether the output opened (its error state is not OpenError). Taken once
    // after it starts: only opening sets that state, and the output belongs to
    // the thread that started it.
    bool outputOpened = false;
};
