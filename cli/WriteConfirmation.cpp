/*
 * Gathers one device's refused writes and turns them, with read-back differences, into sentences.
 * The constructor must run before any write goes out, since refusals are collected only from then
 * on. problems() is called afterwards and lists the refusals first, then the settings whose
 * read-back text differs, then a custom EDID whose bytes differ. A setting that was already
 * refused gets no difference sentence as well.
 */
#include "WriteConfirmation.h"

#include "DeviceReport.h"
#include "Edid.h"
#include "EngineActions.h"
#include "SettingWrites.h"

#include <QFileInfo>

namespace {

// "Vexon HD+ [VXH220] reads back volume 40 after 70 was written."
QString differenceSentence(const DeviceRecord &device, const QString &setting, const QString &held,
                           const QString &written)
{
    return QStringLiteral("%1 reads back %2 %3 after %4 was written.")
        .arg(deviceInMessage(device.deviceName, device.serialNumber), settingWords(setting), held,
             written);
}

// The settings compared by their texts in "show": all changed ones but a custom
// EDID, which is compared by its bytes, and the name.
QStringList comparedByText(const SettingChanges &changes)
{
    QStringList settings;
    // Index 0 is a custom block, which problems() compares by bytes; any other index is compared
    // as text.
    if (changes.edidIndex && *changes.edidIndex != 0)
        settings.append(setting::edid);
    if (changes.audioInput)
        settings.append(setting::audioInput);
    if (changes.volume)
        settings.append(setting::volume);
    if (changes.transferPipe)
        settings.append(setting::transferPipe);
    if (changes.output)
        settings.append(setting::output);
    return settings;
}

} // namespace

WriteConfirmation::WriteConfirmation(EngineActions &actions, int number) : m_number(number)
{
    connect(&actions, &EngineActions::deviceWriteFailed, this,
            [this](const QVariant &id, const QString &setting) {
                bool isNumber = false;
                // The id must convert to an int equal to this device's number. Each setting is
                // kept once, so repeated failures give one sentence.
                if (id.toInt(&isNumber) == m_number && isNumber && !m_refused.contains(setting))
                    m_refused.append(setting);
            });
}

QStringList WriteConfirmation::problems(const DeviceRecord &before, const DeviceRecord &after,
                                        const SettingChanges &changes) const
{
    QStringList sentences;
    for (const QString &setting : m_refused)
        sentences.append(writeRefusedSentence(before.deviceName, before.serialNumber, setting));

    const QJsonObject held = report::settings(after);
    // The expected texts come from the listed record with the changes applied, rendered by the
    // same report code as the read-back, so equal values give equal texts.
    const QJsonObject written = report::settings(withChanges(before, changes));
    for (const QString &setting : comparedByText(changes)) {
        const QString heldText = held.value(setting).toVariant().toString();
        const QString writtenText = written.value(setting).toVariant().toString();
        if (!m_refused.contains(setting) && heldText != writtenText)
            sentences.append(differenceSentence(before, setting, heldText, writtenText));
    }
    const bool customEdid = changes.edidIndex && *changes.edidIndex == 0;
    if (customEdid && !m_refused.contains(setting::edid) &&
        !edidBlocksEqual(after.edid, changes.edidBlock))
        sentences.append(differenceSentence(
            before, setting::edid, report::preferredEdidLabel(after),
            changes.edidFile.isEmpty() ? QStringLiteral("edidData")
                                       : QFileInfo(changes.edidFile).fileName()));
    return sentences;
}
