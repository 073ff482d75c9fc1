// Gauges in the Prometheus text exposition format, as node_exporter's textfile
// collector reads them: a HELP and a TYPE line, then one line per sample.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace metrics {

// Label names and their values, in the order they are printed.
using Labels = QList<QPair<QString, QString>>;

class Gauge
{
public:
    Gauge(const QString &name, const QString &help);

    void add(double value, const Labels &labels = {});
    // The HELP and TYPE lines, then the samples; the HELP and TYPE lines stand
    // even without a sample.
    QStringList lines() const;

private:
    QString m_name;
    QString m_help;
    QStringList m_samples;
};

// A label value with backslash, double quote and line break escaped.
QString escapedLabelValue(const QString &value);
// "60", "59.94", and the format's words for the values that are no number.
QString sampleValue(double value);

} // namespace metrics
