#include "ActionCreator.h"

#include "Dispatcher.h"
#include "SignalForwarder.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
// The argument as a variant; a `var` parameter already is one and is passed on as
// it stands, so the receiver sees the original value.
QVariant argumentValue(int type, void *argument)
{
    if (type == QMetaType::QVariant)
        return *static_cast<const QVariant *>(argument);
    return QVariant(type, argument);
}
} // namespace

ActionCreator::ActionCreator(QObject *parent)
    : QObject(parent),
      m_forwarder(new SignalForwarder(
          [this](const QMetaMethod &signal, void **args) { dispatchEmission(signal, args); }, this))
{
}

Dispatcher *ActionCreator::dispatcher() const
{
    if (m_dispatcher)
        return m_dispatcher;
    return Dispatcher::appDispatcher(qmlEngine(this));
}

void ActionCreator::setDispatcher(Dispatcher *dispatcher)
{
    if (m_dispatcher == dispatcher)
        return;
    m_dispatcher = dispatcher;
    emit dispatcherChanged();
}

void ActionCreator::componentComplete()
{
    // Only the signals declared beyond this class are actions; dispatcherChanged
    // and those of QObject are not.
    const QMetaObject *meta = metaObject();
    for (int i = ActionCreator::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            m_forwarder->forward(this, method);
    }
}

void ActionCreator::dispatchEmission(const QMetaMethod &signal, void **args)
{
    QJSEngine *engine = qjsEngine(this);
    Dispatcher *target = dispatcher();
    if (!engine || !target)
        return;
    QJSValue message = engine->newObject();
    const QList<QByteArray> names = signal.parameterNames();
    for (int i = 0; i < signal.parameterCount(); ++i) {
        const QVariant value = argumentValue(signal.parameterType(i), args[i + 1]);
        message.setProperty(QString::fromUtf8(names.at(i)), engine->toScriptValue(value));
    }
    target->dispatch(QString::fromUtf8(signal.name()), message);
}
