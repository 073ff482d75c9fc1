// The ordered record of library calls, mirrored line by line into the file named
// by VEXON_SIM_JOURNAL so that a running program can be watched from outside.
#pragma once

#include "qcap_sim_control.h"

#include <QFile>

namespace qcapsim {

class Journal
{
public:
    // Drops the record and (re)opens the file named by VEXON_SIM_JOURNAL, if set.
    void restart();
    void append(const JournalEntry &entry);
    QList<JournalEntry> entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<JournalEntry> m_entries;
    QFile m_file;
};

} // namespace qcapsim
