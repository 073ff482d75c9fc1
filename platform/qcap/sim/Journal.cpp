/*
 * Records each library call in a deque bounded by keepInMemory and, when VEXON_SIM_JOURNAL names a
 * file, as one appended text line per call; restart clears memory and reopens the file.
 */
#include "Journal.h"

#include "SimLog.h"

#include <QStringList>

namespace qcapsim {

QString journalLine(const JournalEntry &entry)
{
    QStringList values;
    for (qlonglong value : entry.values)
        values << QString::number(value);
    // Call F on device 3 with values 1 and 2 becomes "F device=3 values=1,2"; bytes follow as
    // lowercase hex only when present.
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
    m_entries.clear();
    m_file.close();
    const QString path = qEnvironmentVariable("VEXON_SIM_JOURNAL");
    if (path.isEmpty())
        return;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qCWarning(lcSim) << "cannot open the journal file" << path << ":" << m_file.errorString();
}

void Journal::keepInMemory(int calls)
{
    // A negative count counts as 0; trimming now shrinks an existing record to the new bound at
    // once.
    m_memoryLimit = size_t(qMax(0, calls));
    dropOldest();
}

void Journal::dropOldest()
{
    while (m_entries.size() > m_memoryLimit)
        m_entries.pop_front();
}

QList<JournalEntry> Journal::entries() const
{
    return QList<JournalEntry>(m_entries.begin(), m_entries.end());
}

void Journal::append(const JournalEntry &entry)
{
    if (m_memoryLimit > 0) {
        m_entries.push_back(entry);
        dropOldest();
    }
    if (!m_file.isOpen())
        return;
    m_file.write(journalLine(entry).toUtf8() + '\n');
    // Flushing each line lets an outside watcher see the call immediately.
    m_file.flush();
}

} // namespace qcapsim
