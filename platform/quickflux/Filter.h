// Reacts to the actions of its store whose type is `type` or one of `types`.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QStringList>

class Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QStringList types READ types WRITE setTypes NOTIFY typesChanged)
public:
    using QObject::QObject;

    QString type() const { return m_type; }
    void setType(const QString &type);
    QStringList types() const { return m_types; }
    void setTypes(const QStringList &types);

    // Emits dispatched when the action is one this filter reacts to.
    void handle(const QString &type, const QJSValue &message);

signals:
    void typeChanged();
    void typesChanged();
    void dispatched(const QString &type, const QJSValue &message);

private:
    QString m_type;
    QStringList m_types;
};
