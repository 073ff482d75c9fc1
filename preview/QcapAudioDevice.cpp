/*
 * Forwards each read from the audio output straight to the renderer's ring, and refuses every
 * write with -1.
 */
#include "QcapAudioDevice.h"

#include "QcapAudioRender.h"

QcapAudioDevice::QcapAudioDevice(QcapAudioRender *render) : QIODevice(nullptr), render(render) {}

qint64 QcapAudioDevice::readData(char *data, qint64 maxSize)
{
    return render->readQueued(data, maxSize);
}

qint64 QcapAudioDevice::writeData(const char *, qint64)
{
    return -1;
}
