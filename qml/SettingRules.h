// The setting rules of engine/SettingChoices.h for the declarative documents,
// as the singleton SettingRules of the module "VexonRules" 1.0, so that the
// pages and the command line check values by the same code.
#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

class SettingRules : public QObject
{
    Q_OBJECT
    // For the device name field's validator.
    Q_PROPERTY(QRegularExpression deviceNamePattern READ deviceNamePattern CONSTANT)
public:
    using QObject::QObject;

    QRegularExpression deviceNamePattern() const;
    // Numbers as the page reads them from its fields; NaN is never supported.
    Q_INVOKABLE bool isSupportedOutputSize(double width, double height) const;
    Q_INVOKABLE bool firmwareSupportsFixedResolution(const QString &firmwareVersion) const;
};

// Registers the singleton; call before any document that imports VexonRules loads.
void registerSettingRules();
