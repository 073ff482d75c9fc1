#include "Unanswered.h"

#include "IdentityText.h"

#include <algorithm>

namespace {

// The engine's colour space before the device has told it one.
constexpr uint notReportedColourSpace = 0xFFFFFFFF;

} // namespace

QString answeredFirmwareVersion(const QString &version)
{
    // The engine reads version 0, its starting value, as "00.00.00".
    return version == firmwareVersionText(0) ? QString() : version;
}

QByteArray answeredEdid(const QByteArray &block)
{
    const bool allZero =
        std::all_of(block.cbegin(), block.cend(), [](char byte) { return byte == '\0'; });
    return allZero ? QByteArray() : block;
}

QVariantMap answeredInputFormat(QVariantMap format)
{
    const QString key = QStringLiteral("colourSpace");
    const QVariant colourSpace = format.value(key);
    if (colourSpace.type() != QVariant::String && colourSpace.toUInt() == notReportedColourSpace)
        format.insert(key, QVariant());
    return format;
}

QString unknownText()
{
    return QStringLiteral("unknown");
}
