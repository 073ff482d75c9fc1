// Calls back with the arguments of any signal connected to it, whatever its
// signature. Slots are numbered in the order the signals were connected.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QVector>
#include <functional>

class SignalForwarder : public QObject
{
public:
    // The callback receives the signal and its argument vector (argument i at args[i + 1]).
    using Callback = std::function<void(const QMetaMethod &signal, void **args)>;

    explicit SignalForwarder(Callback callback, QObject *parent = nullptr);

    void forward(QObject *sender, const QMetaMethod &signal);

    // Deliberately without Q_OBJECT: the connected signals land here as slots that
    // exist only by number.
    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    Callback m_callback;
    QVector<QMetaMethod> m_signals;
};
