/*
 * Holds the action types a Store's filter reacts to and re-emits matching actions.
 */
#include "Filter.h"

void Filter::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

void Filter::setTypes(const QStringList &types)
{
    if (m_types == types)
        return;
    m_types = types;
    emit typesChanged();
}

void Filter::handle(const QString &type, const QJSValue &message)
{
    // An empty `type` matches nothing, so only `types` decides then.
    if ((!m_type.isEmpty() && type == m_type) || m_types.contains(type))
        emit dispatched(type, message);
}
