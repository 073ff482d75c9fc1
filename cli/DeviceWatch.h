// vexonctl watch: keeps the devices open and reports, one line each, a device
// plugged in, unplugged, or its input signal changing, until interrupted. A
// changing vexonctl of another process goes first: the watch closes the
// devices while it runs and opens them again after.
#pragma once

#include "DeviceChanges.h"
#include "DeviceRecord.h"
#include "ExitCode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class Session;

class DeviceWatch : public QObject
{
    Q_OBJECT
public:
    DeviceWatch(Session &session, bool json);

    // Returns only when the devices could not be opened again; the reason has
    // been printed.
    ExitCode run();

private:
    ExitCode searchAgain();
    ExitCode stepAsideForChange();
    // Runs the search, then reports what differs from the last listing.
    ExitCode reportAfter(const std::function<ExitCode()> &search);
    void onSignalStatus(const QVariant &id, const QString &status);
    void report(const QString &event, const DeviceRecord &device);
    DeviceRecord *knownDevice(int number);

    Session &m_session;
    bool m_json;
    DeviceChanges m_changes;
    QList<DeviceRecord> m_known; // as last reported
    bool m_searching = false;
    bool m_searchDue = false;
};
