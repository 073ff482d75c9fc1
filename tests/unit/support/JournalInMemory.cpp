// Every unit test reads the simulated world's journal in memory, which the world
// keeps only when asked: this asks for it as the test's application starts.
#include "TestSupport.h"

#include <QCoreApplication>

namespace {
void keepJournal()
{
    qcapsim::keepJournalInMemory(testsupport::JournalCallsKept);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepJournal)
