#include "QmlTypes.h"

#include "DeviceRules.h"
#include "FirmwareFileCheck.h"
#include "QuickFlux.h"

#include <QQmlEngine>

void registerProgramQmlTypes()
{
    registerQuickFluxTypes();
    qmlRegisterSingletonType<FirmwareFileCheck>(
        "Vexon.Firmware", 1, 0, "FirmwareFileCheck",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FirmwareFileCheck; });
    registerDeviceRules();
}
