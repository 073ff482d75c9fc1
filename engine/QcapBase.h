// Common base of the engine and of every device: an object that lives on a
// worker thread of its own.
#pragma once

#include <QObject>

class QThread;

class QcapBase : public QObject
{
    Q_OBJECT
public:
    QcapBase();
    ~QcapBase() override;

protected:
    // Initialises COM on the calling thread, moves this object to its worker
    // thread and starts that thread with the caller's priority.
    void startWorkerThread();
    // Asks the worker thread to quit and waits for it. Owners call it before
    // they dismantle state the thread's slots use; destruction calls it too.
    void stopWorkerThread();

private:
    QThread *m_workerThread;
};
