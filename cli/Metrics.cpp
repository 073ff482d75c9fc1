/*
 * Builds Prometheus text gauges. Each add call formats one complete sample line at once, with the
 * label values escaped and the number turned into text, and lines() puts the HELP and TYPE lines
 * in front of those samples. Example: a gauge named vexon_rate given add(59.94, {{"device", "1"}})
 * produces the sample line vexon_rate{device="1"} 59.94.
 */
#include "Metrics.h"

#include <QLocale>

#include <cmath>

namespace metrics {

Gauge::Gauge(const QString &name, const QString &help) : m_name(name), m_help(help) {}

void Gauge::add(double value, const Labels &labels)
{
    QStringList pairs;
    for (const auto &label : labels)
        pairs.append(QStringLiteral("%1=\"%2\"").arg(label.first, escapedLabelValue(label.second)));
    // With no labels no braces are printed, only "name value".
    const QString labelText =
        pairs.isEmpty() ? QString()
                        : QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
    m_samples.append(m_name + labelText + QLatin1Char(' ') + sampleValue(value));
}

QStringList Gauge::lines() const
{
    return QStringList{QStringLiteral("# HELP %1 %2").arg(m_name, m_help),
                       QStringLiteral("# TYPE %1 gauge").arg(m_name)} +
           m_samples;
}

// Each character is handled once, so nothing is escaped twice: a"b\c becomes a\"b\\c, and a line
// break becomes the two characters \n.
QString escapedLabelValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar character : value) {
        if (character == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (character == QLatin1Char('"'))
            escaped += QStringLiteral("\\\"");
        else if (character == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else
            escaped += character;
    }
    return escaped;
}

QString sampleValue(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    // The shortest text that reads back as the same number, whatever the locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace metrics
