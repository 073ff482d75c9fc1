#include "Journal.h"

#include "SimLog.h"

#include <QStringList>

namespace qcapsim {

QString journalLine(const JournalEntry &entry)
{
    QStringList values;
    for (qlonglong value : entry.values)
        values << QString::number(value);
    QString line = QStringLiteral("%1 device=%2 values=%3")
                       .arg(entry.function)
                       .arg(entry.device)
                       .arg(values.join(QLatin1Char(',')));
    if (!entry.bytes.isEmpty())
        line += QStringLiteral(" bytes=") + QString::fromLatin1(entry.bytes.toHex());
    return line;
}

void Journal::restart()
{
    entries_.clear();
    file_.close();
    const QString path = qEnvironmentVariable("VEXON_SIM_JOURNAL");
    if (path.isEmpty())
        return;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qCWarning(lcSim) << "cannot open the journal file" << path << ":" << file_.errorString();
}

void Journal::append(const JournalEntry &entry)
{
    entries_.append(entry);
    if (!file_.isOpen())
        return;
    file_.write(journalLine(entry).toUtf8() + '\n');
    file_.flush();
}

} // namespace qcapsim
