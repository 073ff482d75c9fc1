/*
 * Checks a chosen firmware file off the window's thread. Each setPath resets the answer,
 * increments m_request and starts checkFirmwareFile on the thread pool. A watcher owned by this
 * object delivers the result on this object's thread. takeAnswer keeps the result only when its
 * request number is still the current one, so answers for earlier paths are dropped.
 */
#include "FirmwareFileCheck.h"

#include "FirmwareFile.h"
#include "FirmwareImage.h"

#include <QFutureWatcher>
#include <QtConcurrent>

void FirmwareFileCheck::setPath(const QString &path)
{
    // Setting the same path starts nothing, and a pending answer for it still counts.
    if (path == m_path)
        return;
    m_path = path;
    ++m_request;
    m_checking = !path.isEmpty();
    m_ok = false;
    m_problem.clear();
    m_contentChecked = true;
    // This is known from the path alone, so it is set at once rather than with the worker's
    // answer.
    m_takenByRecovery = !path.isEmpty() && recoveryTakes(firmwareKindOf(path));
    emit pathChanged();
    emit answerChanged();
    if (!m_checking)
        return;

    // The watcher belongs to this object, so an answer that arrives after the
    // page is gone reaches nobody; the worker only holds a copy of the path.
    const quint64 request = m_request;
    auto *watcher = new QFutureWatcher<FirmwareImageCheck>(this);
    connect(watcher, &QFutureWatcher<FirmwareImageCheck>::finished, this,
            [this, watcher, request]() {
                const FirmwareImageCheck answer = watcher->result();
                watcher->deleteLater();
                // The captured request number tells this answer apart from those for later paths.
                takeAnswer(request, answer.ok, answer.problem, answer.contentChecked);
            });
    watcher->setFuture(QtConcurrent::run([path]() { return checkFirmwareFile(path); }));
}

void FirmwareFileCheck::takeAnswer(quint64 request, bool ok, const QString &problem,
                                   bool contentChecked)
{
    if (request != m_request)
        return;
    m_checking = false;
    m_ok = ok;
    // An ok answer never carries a problem sentence.
    m_problem = ok ? QString() : problem;
    m_contentChecked = contentChecked;
    emit answerChanged();
    emit checked();
}
