// Choosing an audio input. The device keeps a volume per input, so the new
// input is followed at once by the volume the user has set; otherwise it would
// play at whatever level it last had. The window and the command line both
// send the choice through here.
#pragma once

#include <QVariant>

// `requests` is anything that sends the engine's two audio requests: the
// engine's own actions, or the window's action creator behind an adapter.
template <typename Requests>
void requestAudioInput(Requests &requests, const QVariant &id, const QVariant &input,
                       const QVariant &volume)
{
    requests.setDeviceAudioInput(id, input);
    requests.setDeviceAudioVolume(id, volume);
}
