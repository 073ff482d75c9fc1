// Turns every signal declared on it into an action: the signal's name is the type,
// its arguments, named like its parameters, are the message.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

class Dispatcher;
class SignalForwarder;

class ActionCreator : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The dispatcher the actions go to; the application-wide one unless set.
    Q_PROPERTY(Dispatcher *dispatcher READ dispatcher WRITE setDispatcher NOTIFY dispatcherChanged)
public:
    explicit ActionCreator(QObject *parent = nullptr);

    Dispatcher *dispatcher() const;
    void setDispatcher(Dispatcher *dispatcher);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void dispatcherChanged();

private:
    void dispatchEmission(const QMetaMethod &signal, void **args);

    QPointer<Dispatcher> m_dispatcher;
    SignalForwarder *m_forwarder;
};
