// What a device made of the settings "set" wrote to it: the writes it refused
// (the engine's deviceWriteFailed) and the values it reads back that differ from
// those written (its echo actions, kept in the roster's record).
#pragma once

#include "DeviceRecord.h"
#include "SettingChanges.h"

#include <QObject>
#include <QStringList>

class EngineActions;

class WriteConfirmation : public QObject
{
    Q_OBJECT
public:
    // Listens for the refusals of device `number` from now on.
    WriteConfirmation(EngineActions &actions, int number);

    // One sentence per refused setting, then one per setting whose read-back
    // differs from what was written; `before` is the device as it was listed,
    // `after` as the engine's answers to the writes left it. The USB name is
    // not read back and not compared.
    QStringList problems(const DeviceRecord &before, const DeviceRecord &after,
                         const SettingChanges &changes) const;

private:
    int m_number;
    QStringList m_refused;
};
