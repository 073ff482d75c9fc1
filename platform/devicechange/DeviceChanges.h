// Devices plugged in or unplugged, settled: after an arrival or removal and a
// quiet spell without another, it asks for a search (searchDue). A search
// hands out device ids afresh, so it waits while anything holds an id or
// unsaved input: each such holder says so with setHolding. The window's
// documents see it as the singleton DeviceChanges of "Vexon.Rules" 1.0.
#pragma once

#include "DeviceChangeNotifier.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class DeviceChanges : public QObject
{
    Q_OBJECT
    // A search is due, and something holds it back.
    Q_PROPERTY(bool searchHeld READ searchHeld NOTIFY searchHeldChanged)
public:
    explicit DeviceChanges(QObject *parent = nullptr);

    bool searchHeld() const { return m_searchHeld; }
    // The holder (a dialog, a pending write, an edited page) holds searches back
    // while holding is true, or until it is destroyed.
    Q_INVOKABLE void setHolding(QObject *holder, bool holding);

    static constexpr int quietMs = 500;

signals:
    void searchDue();
    void searchHeldChanged();

private:
    void deviceChanged();
    void searchWhenFree();
    void updateHeld();

    DeviceChangeNotifier m_notifier;
    QTimer m_quiet;
    QSet<QObject *> m_holders;
    bool m_searchPending = false;
    bool m_searchHeld = false;
};
