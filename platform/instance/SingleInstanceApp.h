// Lets only one copy of the tool run per machine: the first start holds a
// one-byte shared-memory marker named from the machine's UUID for its whole run.
#pragma once

#include <QObject>
#include <QString>

class QSharedMemory;

class SingleInstanceApp : public QObject
{
    Q_OBJECT
public:
    // Builds the instance key; nothing is attached or created yet.
    SingleInstanceApp();
    ~SingleInstanceApp() override;

    // True when this process is the first instance and now holds the marker.
    // False when another instance runs (its window titled `title` has been
    // asked back on screen) or the marker could not be created.
    bool isFirstInstance(const QString &title);

    // Whether a running instance holds the marker. Only looks: it neither takes
    // the marker nor asks the running window back.
    bool anotherInstanceHoldsMarker();

    // The key of the marker; a first instance's window listens under it too.
    QString instanceKey() const { return m_instanceKey; }

    // The key rule: the UUID without "-", simplified; the fixed fallback when
    // that leaves nothing.
    static QString instanceKeyFor(const QString &machineUuid);
    static const char fallbackInstanceKey[];

private:
    QString m_instanceKey;
    QSharedMemory *m_marker;
};
