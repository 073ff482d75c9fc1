// The read-only I/O device the audio output pulls a renderer's queued audio from.
#pragma once

#include <QIODevice>

class QcapAudioRender;

class QcapAudioDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit QcapAudioDevice(QcapAudioRender *render);

    // Opens it read-only for the output. Unbuffered, so that every read of the
    // output asks the renderer for exactly what it wants and nothing is
    // allocated or held back in a buffer of its own.
    bool openForOutput() { return open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // Nothing is ever written to the output's source.
    qint64 writeData(const char *data, qint64 size) override;

private:
    QcapAudioRender *render; // the renderer that created this device, not owned
};
