// The ordered record of library calls, mirrored line by line into the file named
// by VEXON_SIM_JOURNAL so that a running program can be watched from outside.
// In memory it keeps only the newest calls, and only while a test asks for them:
// a program run would otherwise hold every call it ever made.
#pragma once

#include "qcap_sim_control.h"

#include <QFile>

#include <deque>

namespace qcapsim {

class Journal
{
public:
    // Drops the record and (re)opens the file named by VEXON_SIM_JOURNAL, if set.
    // What to keep in memory stays as it was set.
    void restart();
    // Keeps the newest `calls` calls in memory from now on; 0 keeps none.
    void keepInMemory(int calls);
    void setAudioLevelBuffers(bool withBytes) { m_audioLevelBuffers = withBytes; }
    bool keepsAudioLevelBuffers() const { return m_audioLevelBuffers; }
    // False when an entry would go nowhere, so that none need be made.
    bool isRecording() const { return m_memoryLimit > 0 || m_file.isOpen(); }
    void append(const JournalEntry &entry);
    QList<JournalEntry> entries() const;
    void clear() { m_entries.clear(); }

private:
    void dropOldest();

    std::deque<JournalEntry> m_entries; // oldest first
    size_t m_memoryLimit = 0;
    bool m_audioLevelBuffers = false;
    QFile m_file;
};

} // namespace qcapsim
