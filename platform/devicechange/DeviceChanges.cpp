/*
 * Turns arrivals and removals into one searchDue, sent only after the quiet timer has run out and
 * no holder remains. Each change marks a search pending and restarts the single-shot timer. Both
 * the timeout and each release retry the search.
 */
#include "DeviceChanges.h"

DeviceChanges::DeviceChanges(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_notifier, &DeviceChangeNotifier::deviceArrived, this, &DeviceChanges::deviceChanged);
    connect(&m_notifier, &DeviceChangeNotifier::deviceRemoved, this, &DeviceChanges::deviceChanged);
    connect(&m_quiet, &QTimer::timeout, this, &DeviceChanges::searchWhenFree);
}

void DeviceChanges::setHolding(QObject *holder, bool holding)
{
    if (!holder)
        return;
    if (holding && !m_holders.contains(holder)) {
        m_holders.insert(holder);
        // A destroyed holder releases itself, so a holder that never calls back cannot block
        // searches forever.
        connect(holder, &QObject::destroyed, this, [this, holder] { setHolding(holder, false); });
        updateHeld();
    } else if (!holding && m_holders.remove(holder)) {
        disconnect(holder, nullptr, this, nullptr);
        searchWhenFree();
    }
}

void DeviceChanges::deviceChanged()
{
    m_searchPending = true;
    m_quiet.start();
    updateHeld();
}

void DeviceChanges::searchWhenFree()
{
    if (m_searchPending && !m_quiet.isActive() && m_holders.isEmpty()) {
        m_searchPending = false;
        updateHeld();
        emit searchDue();
        return;
    }
    updateHeld();
}

void DeviceChanges::updateHeld()
{
    // Held means a search is pending and the quiet spell is over, so only holders block it. The
    // signal fires only when this changes.
    const bool held = m_searchPending && !m_quiet.isActive() && !m_holders.isEmpty();
    if (held == m_searchHeld)
        return;
    m_searchHeld = held;
    emit searchHeldChanged();
}
