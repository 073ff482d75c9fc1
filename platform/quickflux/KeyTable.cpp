/*
 * Once the component is complete, fills each empty string property with its own name.
 */
#include "KeyTable.h"

#include <QMetaProperty>

void KeyTable::componentComplete()
{
    const QMetaObject *meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        const QString name = QString::fromUtf8(property.name());
        // objectName is a QObject string property, not a key, so it is skipped.
        if (property.userType() != QMetaType::QString || name == QLatin1String("objectName"))
            continue;
        if (property.read(this).toString().isEmpty())
            property.write(this, name);
    }
}
