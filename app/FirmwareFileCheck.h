// Checks the firmware file the user chose, on a worker thread, so that a slow or
// never-ending read (a network share, a pipe) cannot freeze the window. The
// Firmware page sets `path` and shows the answer; what reaches a device is still
// decided by the engine's own read of the file.
#pragma once

#include <QObject>
#include <QString>

class FirmwareFileCheck : public QObject
{
    Q_OBJECT
    // Setting it starts a check; "" means no file and is never checked.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // True from a new path until its answer has arrived.
    Q_PROPERTY(bool checking READ checking NOTIFY answerChanged)
    Q_PROPERTY(bool ok READ ok NOTIFY answerChanged)
    // Why the file is refused, one sentence; empty while ok or checking.
    Q_PROPERTY(QString problem READ problem NOTIFY answerChanged)
    // False for a kind of file whose content the program cannot check.
    Q_PROPERTY(bool contentChecked READ contentChecked NOTIFY answerChanged)
    // Whether a recovery takes this kind of file, known from the path alone;
    // false for "" too.
    Q_PROPERTY(bool takenByRecovery READ takenByRecovery NOTIFY answerChanged)
public:
    using QObject::QObject;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool checking() const { return m_checking; }
    bool ok() const { return m_ok; }
    QString problem() const { return m_problem; }
    bool contentChecked() const { return m_contentChecked; }
    bool takenByRecovery() const { return m_takenByRecovery; }

signals:
    void pathChanged();
    void answerChanged();
    // The answer for the current path has arrived.
    void checked();

private:
    void takeAnswer(quint64 request, bool ok, const QString &problem, bool contentChecked);

    QString m_path;
    // Answers for an earlier path arrive late and are dropped by this number.
    quint64 m_request = 0;
    bool m_checking = false;
    bool m_ok = false;
    QString m_problem;
    bool m_contentChecked = true;
    bool m_takenByRecovery = false;
};
