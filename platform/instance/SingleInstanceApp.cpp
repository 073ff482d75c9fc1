#include "SingleInstanceApp.h"

#include "OsServices.h"

#include <QSharedMemory>

// Every build that must recognise another uses this same text.
const char SingleInstanceApp::fallbackInstanceKey[] = "TarvellVexonPlusConfigTool01";
static_assert(sizeof(SingleInstanceApp::fallbackInstanceKey) - 1 == 28,
              "the fallback key is 28 characters long");

SingleInstanceApp::SingleInstanceApp()
    : m_instanceKey(instanceKeyFor(os::machineUuid())),
      m_marker(new QSharedMemory(m_instanceKey, this))
{
}

SingleInstanceApp::~SingleInstanceApp()
{
    if (m_marker->isAttached())
        m_marker->detach();
}

QString SingleInstanceApp::instanceKeyFor(const QString &machineUuid)
{
    QString key = machineUuid;
    key.remove(QLatin1Char('-'));
    key = key.simplified();
    return key.isEmpty() ? QString::fromLatin1(fallbackInstanceKey) : key;
}

bool SingleInstanceApp::isFirstInstance(const QString &title)
{
    if (anotherInstanceHoldsMarker()) {
        os::restoreRunningInstance(title, m_instanceKey);
        return false;
    }
    // Of two starts at the same moment only one can create the segment.
    return m_marker->create(1, QSharedMemory::ReadWrite);
}

bool SingleInstanceApp::anotherInstanceHoldsMarker()
{
    if (!m_marker->attach(QSharedMemory::ReadOnly))
        return false;
    m_marker->detach();
#ifdef _WIN32
    // The system closes a crashed holder's handle, so an existing marker always
    // has a live holder.
    return true;
#else
    // A System V segment outlives a holder that was killed. Detaching removes a
    // segment that no process is attached to any more, so it is still there
    // only while a live instance holds it; a second look tells the two apart.
    // A live holder never lets go before it ends, so two starts at the same
    // moment still meet at the create step, where only one can win.
    if (!m_marker->attach(QSharedMemory::ReadOnly))
        return false;
    m_marker->detach();
    return true;
#endif
}
