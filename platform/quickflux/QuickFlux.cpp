/*
 * Registers the QuickFlux QML types under one module uri, split between versions 1.0 and 1.1.
 */
#include "QuickFlux.h"

#include "ActionCreator.h"
#include "Dispatcher.h"
#include "Filter.h"
#include "KeyTable.h"
#include "Store.h"

#include <QQmlEngine>

void registerQuickFluxTypes()
{
    // Types of version 1.0 are also seen under "import QuickFlux 1.1".
    const char *uri = "QuickFlux";
    qmlRegisterType<ActionCreator>(uri, 1, 0, "ActionCreator");
    qmlRegisterType<KeyTable>(uri, 1, 0, "KeyTable");
    Dispatcher::registerAppDispatcher(uri, 1, 0);
    // Store and Filter need import QuickFlux 1.1 or later.
    qmlRegisterType<Store>(uri, 1, 1, "Store");
    qmlRegisterType<Filter>(uri, 1, 1, "Filter");
}
