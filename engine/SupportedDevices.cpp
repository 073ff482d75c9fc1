/*
 * Maps the fixed list of six hardware IDs to the one model name they all open under. Matching is
 * exact, so any other text gets an empty name.
 */
#include "SupportedDevices.h"

namespace {

const QLatin1String modelName("RX5120 USB");

} // namespace

QStringList supportedHardwareIds()
{
    return {QStringLiteral("7E3DF57A"), QStringLiteral("7E3DF57B"), QStringLiteral("7E3DB57A"),
            QStringLiteral("7E3DB57B"), QStringLiteral("4F195300"), QStringLiteral("4F195301")};
}

QString supportedModelName(const QString &hardwareId)
{
    return supportedHardwareIds().contains(hardwareId) ? QString(modelName) : QString();
}
