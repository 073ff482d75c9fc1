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
    registerDeviceRules();
    qmlRegisterType<FirmwareFileCheck>("Vexon.Rules", 1, 0, "FirmwareFileCheck");
}
