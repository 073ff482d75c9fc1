/*
 * Gives an object a thread of its own: it moves there when started. Destruction first stops that
 * thread, then deletes it and uninitialises COM.
 */
#include "QcapBase.h"

#include "OsServices.h"

#include <QThread>

QcapBase::QcapBase() : QObject(nullptr), m_workerThread(new QThread) {}

QcapBase::~QcapBase()
{
    stopWorkerThread();
    delete m_workerThread;
    os::uninitialiseThreadCom();
}

void QcapBase::startWorkerThread()
{
    os::initialiseThreadCom();
    moveToThread(m_workerThread);
    m_workerThread->start(QThread::InheritPriority);
}

void QcapBase::stopWorkerThread()
{
    // Returns at once when the thread was never started or has already stopped, so a stop followed
    // by destruction does no harm.
    if (!m_workerThread->isRunning())
        return;
    m_workerThread->quit();
    m_workerThread->wait();
}
