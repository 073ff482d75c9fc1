// Lets only one copy of the window run per machine: the first start holds a
// lock file named from the machine's UUID, beside the device lock, for its
// whole run. The system lets the lock go when its holder ends, even killed, and
// neither TMPDIR nor the user changes where the file is, so every program of
// the machine sees the window (VEXON_DEVICE_LOCK moves both files).
#pragma once

#include "DeviceLock.h"

#include <QObject>
#include <QString>

class SingleInstanceApp : public QObject
{
    Q_OBJECT
public:
    // Builds the instance key; nothing is opened or taken yet.
    SingleInstanceApp();

    // True when this process is the first instance and now holds the marker.
    // False when another instance runs (its window titled `title` has been
    // asked back on screen) or the marker could not be taken.
    bool isFirstInstance(const QString &title);

    // Whether a running instance holds the marker. Only looks: it neither takes
    // the marker nor asks the running window back.
    bool anotherInstanceHoldsMarker();

    // Where a first instance's window listens for a later start's request to
    // come back on screen.
    QString restoreAddress() const { return m_markerPath + QStringLiteral(".restore"); }

    // The key rule: the UUID without "-", simplified; the fixed fallback when
    // that leaves nothing.
    static QString instanceKeyFor(const QString &machineUuid);
    static const char fallbackInstanceKey[];

private:
    QString m_markerPath;
    DeviceLock m_marker;
};
