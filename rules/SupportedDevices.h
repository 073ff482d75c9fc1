// The supported device table: the hardware IDs the program opens, the
// capture-library model name they open under, and the two products that are
// told apart by hardware ID.
#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

// The model name every supported device opens under; the device reads its
// identity and its audio input by this model's rules.
inline constexpr QLatin1String familyModelName("RX5120 USB");

// The HDMI and the SDI product.
inline constexpr QLatin1String hdmiModelHardwareId("4F195300");
inline constexpr QLatin1String sdiModelHardwareId("4F195301");

// A product that discovery lists first when a camera carries its exact description.
struct FixedProduct
{
    QLatin1String description;
    QLatin1String hardwareId;
};
// "Vexon HD+" then "Vexon SDI+".
QList<FixedProduct> fixedProducts();

// The model name a supported hardware ID opens under; empty for any other text
// (lower-case IDs included).
QString supportedModelName(const QString &hardwareId);

// Every supported hardware ID, in the table's order.
QStringList supportedHardwareIds();
