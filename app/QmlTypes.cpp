#include "QmlTypes.h"

#include "DevicePreview.h"
#include "DeviceRules.h"
#include "QuickFlux.h"

void registerProgramQmlTypes()
{
    registerQuickFluxTypes();
    registerPreviewTypes();
    registerDeviceRules();
}
