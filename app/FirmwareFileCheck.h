// The firmware pre-flight for the user interface: the Firmware page refuses an
// image here, before anything reaches the engine.
#pragma once

#include <QObject>
#include <QString>

class FirmwareFileCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the file may be handed to an update or a recovery.
    Q_INVOKABLE bool isAcceptable(const QString &path) const;
};
