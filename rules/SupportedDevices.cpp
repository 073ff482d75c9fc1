/*
 * Answers which hardware IDs the program opens and under what capture-library model name.
 */
#include "SupportedDevices.h"

QList<FixedProduct> fixedProducts()
{
    return {{QLatin1String("Vexon HD+"), hdmiModelHardwareId},
            {QLatin1String("Vexon SDI+"), sdiModelHardwareId}};
}

QStringList supportedHardwareIds()
{
    return {QStringLiteral("7E3DF57A"), QStringLiteral("7E3DF57B"), QStringLiteral("7E3DB57A"),
            QStringLiteral("7E3DB57B"), hdmiModelHardwareId,        sdiModelHardwareId};
}

QString supportedModelName(const QString &hardwareId)
{
    // Each of the six listed IDs gives the same family model name; the match is exact, so case
    // matters.
    return supportedHardwareIds().contains(hardwareId) ? QString(familyModelName) : QString();
}
