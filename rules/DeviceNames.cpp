/*
 * Finds the first "Video" and replaces it in a copy, so "Video Video" becomes "Audio Video".
 */
#include "DeviceNames.h"

QString audioNameFor(const QString &videoName)
{
    const QString video = QStringLiteral("Video");
    const int at = videoName.indexOf(video);
    if (at < 0)
        return videoName;
    QString audioName = videoName;
    return audioName.replace(at, video.size(), QStringLiteral("Audio"));
}
