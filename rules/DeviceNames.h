// Naming rules shared by device creation and the USB name setting.
#pragma once

#include <QString>

// The audio function's name for a video function's name: the first "Video"
// (case-sensitive) becomes "Audio"; a name without it is returned unchanged.
QString audioNameFor(const QString &videoName);
