/*
 * Connects any signal to a numbered slot past QObject's methods and maps that number back to the
 * stored signal for the callback.
 */
#include "SignalForwarder.h"

SignalForwarder::SignalForwarder(Callback callback, QObject *parent)
    : QObject(parent), m_callback(std::move(callback))
{
}

void SignalForwarder::forward(QObject *sender, const QMetaMethod &signal)
{
    const int slot = QObject::staticMetaObject.methodCount() + m_signals.size();
    m_signals.append(signal);
    QMetaObject::connect(sender, signal.methodIndex(), this, slot);
}

int SignalForwarder::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // The base call consumes QObject's own ids; a remainder indexes m_signals.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size())
        m_callback(m_signals.at(id), args);
    return id - m_signals.size();
}
