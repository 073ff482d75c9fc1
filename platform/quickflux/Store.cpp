/*
 * Follows the bind source's dispatcher: setBindSource watches dispatcherChanged, listenToSource
 * reconnects dispatched to handOut, and handOut passes each action to every Filter child in list
 * order.
 */
#include "Store.h"

#include "ActionCreator.h"
#include "Dispatcher.h"
#include "Filter.h"

void Store::setBindSource(ActionCreator *source)
{
    if (m_bindSource == source)
        return;
    // Dropping the old watch first keeps a former source's dispatcherChanged from reconnecting
    // this store.
    disconnect(m_sourceDispatcher);
    m_bindSource = source;
    if (source)
        m_sourceDispatcher =
            connect(source, &ActionCreator::dispatcherChanged, this, &Store::listenToSource);
    listenToSource();
    emit bindSourceChanged();
}

void Store::listenToSource()
{
    disconnect(m_listening);
    Dispatcher *dispatcher = m_bindSource ? m_bindSource->dispatcher() : nullptr;
    if (dispatcher)
        m_listening = connect(dispatcher, &Dispatcher::dispatched, this, &Store::handOut);
}

void Store::handOut(const QString &type, const QJSValue &message)
{
    for (QObject *child : qAsConst(m_children)) {
        if (auto *filter = qobject_cast<Filter *>(child))
            filter->handle(type, message);
    }
}
