#include "QmlTypes.h"

#include "DevicePreview.h"
#include "DeviceRules.h"
#include "FirmwareFileCheck.h"
#include "QuickFlux.h"

#include <QQmlEngine>

void registerProgramQmlTypes()
{
    registerQuickFluxTypes();
    registerPreviewTypes();
    qmlRegisterSingletonType<FirmwareFileCheck>(
        "Vexon.Firmware", 1, 0, "FirmwareFileCheck",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FirmwareFileCheck; });
    registerDeviceRules();
}
