/*
 * Queues each dispatched action and emits dispatched for it; also registers and looks up the
 * per-engine AppDispatcher singleton.
 */
#include "Dispatcher.h"

#include <QQmlEngine>

namespace {
int appDispatcherTypeId = -1;
} // namespace

void Dispatcher::dispatch(const QString &type, const QJSValue &message)
{
    m_waiting.enqueue({type, message});
    // A dispatch made by a listener only enqueues here, and the running loop below delivers it
    // after the current action.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_waiting.isEmpty()) {
        const Action action = m_waiting.dequeue();
        emit dispatched(action.type, action.message);
    }
    m_delivering = false;
}

void Dispatcher::registerAppDispatcher(const char *uri, int versionMajor, int versionMinor)
{
    appDispatcherTypeId = qmlRegisterSingletonType<Dispatcher>(
        uri, versionMajor, versionMinor, "AppDispatcher",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new Dispatcher; });
}

Dispatcher *Dispatcher::appDispatcher(QQmlEngine *engine)
{
    // Before registration the type id is still -1, so there is no singleton to look up.
    if (!engine || appDispatcherTypeId < 0)
        return nullptr;
    return engine->singletonInstance<Dispatcher *>(appDispatcherTypeId);
}
