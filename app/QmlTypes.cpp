/*
 * Registers every QML type the documents import: the Flux kit, the preview types and, under
 * Vexon.Rules 1.0, the DeviceRules and DeviceChanges singletons plus FirmwareFileCheck as a type
 * documents can create.
 */
#include "QmlTypes.h"

#include "DeviceChanges.h"
#include "DevicePreview.h"
#include "DeviceRules.h"
#include "FirmwareFileCheck.h"
#include "QuickFlux.h"

#include <QQmlEngine>

void registerProgramQmlTypes()
{
    registerQuickFluxTypes();
    registerPreviewTypes();
    registerDeviceRules();
    // As with DeviceRules, the QML engine calls this factory and owns the DeviceChanges object it
    // returns.
    qmlRegisterSingletonType<DeviceChanges>(
        "Vexon.Rules", 1, 0, "DeviceChanges",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeviceChanges; });
    qmlRegisterType<FirmwareFileCheck>("Vexon.Rules", 1, 0, "FirmwareFileCheck");
}
