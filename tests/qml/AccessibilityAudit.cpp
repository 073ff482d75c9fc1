/*
 * Audits a Qt Quick window in two passes over the same window: first its accessibility tree, then
 * its item tree. problems() walks the accessibility interfaces from the window, records each
 * visible element's object in a set, and flags operable or state-reporting roles that have no
 * name. The item walk then uses that set to flag input-taking items that the tree never reached,
 * or whose role cannot be operated, so walkTree must run before walkItems. heard() reports one
 * item's accessible role, texts, check state and value, and uses reaches() to tell whether a walk
 * from its window finds it.
 */
#include "AccessibilityAudit.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Roles a user acts on; walkItems reports an input-taking item whose accessible element has any
// other role.
bool isOperable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::PushButton:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Elements that report a state, which means nothing without a name.
bool isReadable(QAccessible::Role role)
{
    return role == QAccessible::AlertMessage || role == QAccessible::Indicator ||
           role == QAccessible::ProgressBar;
}

// Items the keyboard can reach, and mouse areas that take a button; a mouse area
// only for the cursor shape takes none.
bool takesInput(const QQuickItem *item)
{
    // Hidden or disabled items cannot be operated, so they are not expected in the tree.
    if (!item->isVisible() || !item->isEnabled())
        return false;
    // Tested before the focus rule, so a mouse area counts only through its accepted buttons,
    // whatever its tab focus says.
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").toInt() != Qt::NoButton;
    return item->activeFocusOnTab() || item->inherits("QQuickAbstractButton") ||
           item->inherits("QQuickComboBox") || item->inherits("QQuickSlider") ||
           item->inherits("QQuickTextInput");
}

// Names an object in a problem line: its class name, then its objectName when set, e.g. class Foo
// named "save" gives "Foo save".
QString describe(const QObject *object)
{
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) +
           (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

} // namespace

AccessibilityAudit::AccessibilityAudit(QObject *parent) : QObject(parent)
{
    // Controls give themselves a role only while assistive technology listens.
    QAccessible::setActive(true);
}

QStringList AccessibilityAudit::problems(QQuickWindow *window) const
{
    QStringList found;
    // A null window gives a one-line list rather than an empty one, so a test cannot read it as a
    // window without problems.
    if (!window)
        return {QStringLiteral("no window")};
    // Filled by walkTree with every visible element's object and read by walkItems, which is why
    // the tree walk comes first.
    QSet<QObject *> reached;
    walkTree(QAccessible::queryAccessibleInterface(window), reached, found);
    walkItems(window->contentItem(), reached, found);
    return found;
}

QVariantMap AccessibilityAudit::heard(QQuickItem *item) const
{
    // A null item, an invalid element and an invisible element all give the empty map.
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!node || !node->isValid() || node->state().invisible)
        return {};
    const QAccessible::State state = node->state();
    // An item without a window cannot be reached from one, so inTree is false there without any
    // walk.
    QVariantMap heard{{QStringLiteral("role"), int(node->role())},
                      {QStringLiteral("name"), node->text(QAccessible::Name)},
                      {QStringLiteral("description"), node->text(QAccessible::Description)},
                      {QStringLiteral("checkable"), bool(state.checkable)},
                      {QStringLiteral("checked"), bool(state.checked)},
                      {QStringLiteral("inTree"),
                       item->window() != nullptr &&
                           reaches(QAccessible::queryAccessibleInterface(item->window()), item)}};
    // Only elements that carry a value interface, such as sliders, get a value entry.
    if (QAccessibleValueInterface *value = node->valueInterface())
        heard.insert(QStringLiteral("value"), value->currentValue());
    return heard;
}

bool AccessibilityAudit::reaches(QAccessibleInterface *node, const QObject *target)
{
    // An invisible element hides its whole subtree: its children are never searched.
    if (!node || !node->isValid() || node->state().invisible)
        return false;
    if (node->object() == target)
        return true;
    // Depth first; returns as soon as one child's subtree holds the target.
    for (int index = 0; index < node->childCount(); ++index) {
        if (reaches(node->child(index), target))
            return true;
    }
    return false;
}

void AccessibilityAudit::walkTree(QAccessibleInterface *node, QSet<QObject *> &reached,
                                  QStringList &problems)
{
    // Pruned as in reaches: nothing below an invisible element is recorded in reached or checked
    // for a name.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    reached.insert(node->object());
    // A name of only whitespace counts as missing, since trimming leaves it empty.
    if ((isOperable(node->role()) || isReadable(node->role())) &&
        node->text(QAccessible::Name).trimmed().isEmpty())
        problems << describe(node->object()) + QStringLiteral(": no name");
    for (int index = 0; index < node->childCount(); ++index)
        walkTree(node->child(index), reached, problems);
}

// A mouse area inside a named element is operated through that element.
void AccessibilityAudit::walkItems(QQuickItem *item, const QSet<QObject *> &reached,
                                   QStringList &problems)
{
    // Children of a hidden item are skipped with it, as they are hidden too.
    if (!item || !item->isVisible())
        return;
    if (takesInput(item)) {
        QQuickItem *operated = item;
        // Only one level up is tried: a mouse area whose direct parent was not reached either is
        // reported under its own name.
        if (!reached.contains(item) && item->inherits("QQuickMouseArea"))
            operated = item->parentItem();
        // The role is read from the operated item, so a mouse area credited to its parent is
        // judged by the parent's role.
        if (!reached.contains(operated))
            problems << describe(item) + QStringLiteral(": not in the accessibility tree");
        else if (!isOperable(QAccessible::queryAccessibleInterface(operated)->role()))
            problems << describe(item) + QStringLiteral(": its role says it cannot be operated");
    }
    // Children are walked even below a reported item, so each nested control gets its own line.
    for (QQuickItem *child : item->childItems())
        walkItems(child, reached, problems);
}
