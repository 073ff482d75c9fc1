// A table of string constants: every string property left empty takes its own
// name as its value, so a key is declared once, without repeating it.
#pragma once

#include <QObject>
#include <QQmlParserStatus>

class KeyTable : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    using QObject::QObject;

    void classBegin() override {}
    void componentComplete() override;
};
