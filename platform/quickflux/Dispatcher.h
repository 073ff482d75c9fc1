// Delivers actions to its listeners, one action at a time.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QQueue>
#include <QString>

class QQmlEngine;

class Dispatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Delivers the action to every listener before returning. An action dispatched
    // while another is being delivered waits until that delivery has finished;
    // waiting actions go out first in, first out.
    Q_INVOKABLE void dispatch(const QString &type, const QJSValue &message = QJSValue());

    // Registers the application-wide dispatcher as the singleton AppDispatcher.
    static void registerAppDispatcher(const char *uri, int versionMajor, int versionMinor);
    // The application-wide dispatcher of an engine, created on first use.
    static Dispatcher *appDispatcher(QQmlEngine *engine);

signals:
    void dispatched(const QString &type, const QJSValue &message);

private:
    struct Action
    {
        QString type;
        QJSValue message;
    };

    QQueue<Action> m_waiting;
    bool m_delivering = false;
};
