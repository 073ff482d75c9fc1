// Listens to the dispatcher of its action creator and hands every action to the
// filters among its children, in the order they are declared.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>

class ActionCreator;

class Store : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        ActionCreator *bindSource READ bindSource WRITE setBindSource NOTIFY bindSourceChanged)
    Q_PROPERTY(QQmlListProperty<QObject> children READ children)
    Q_CLASSINFO("DefaultProperty", "children")
public:
    using QObject::QObject;

    ActionCreator *bindSource() const { return m_bindSource; }
    void setBindSource(ActionCreator *source);
    QQmlListProperty<QObject> children() { return {this, &m_children}; }

signals:
    void bindSourceChanged();

private:
    void listenToSource();
    void handOut(const QString &type, const QJSValue &message);

    QPointer<ActionCreator> m_bindSource;
    QMetaObject::Connection m_sourceDispatcher;
    QMetaObject::Connection m_listening;
    QList<QObject *> m_children;
};
