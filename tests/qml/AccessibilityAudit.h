// Checks a window the way a screen reader meets it: through the accessibility tree.
#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class QAccessibleInterface;
class QQuickItem;
class QQuickWindow;

class AccessibilityAudit : public QObject
{
    Q_OBJECT
public:
    explicit AccessibilityAudit(QObject *parent = nullptr);

    // One line for every element a user can operate that the tree leaves out or
    // that has no role or no name; empty when every such element can be found and
    // named.
    Q_INVOKABLE QStringList problems(QQuickWindow *window) const;
    // What a screen reader hears of one item: { role, name, description,
    // checkable, checked, inTree }, the role as a QAccessible::Role number, plus
    // value for an element that has one (a slider); inTree tells whether a walk
    // from the item's window reaches it (an ignored item is left out). Empty when
    // the item has no visible accessible element.
    Q_INVOKABLE QVariantMap heard(QQuickItem *item) const;

private:
    static void walkTree(QAccessibleInterface *node, QSet<QObject *> &reached,
                         QStringList &problems);
    static bool reaches(QAccessibleInterface *node, const QObject *target);
    static void walkItems(QQuickItem *item, const QSet<QObject *> &reached, QStringList &problems);
};
