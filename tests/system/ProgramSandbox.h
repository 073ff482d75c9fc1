// Starts the program under test as a separate process in a sandbox of its own:
// a private temporary folder serves as its TMPDIR and holds its device lock
// (VEXON_DEVICE_LOCK), beside which the instance marker and the restore socket
// live, so concurrent test runs never see each other's instances. World and
// journal files live there too.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class RunningProgram
{
public:
    explicit RunningProgram(std::unique_ptr<QProcess> process);
    ~RunningProgram();

    // Everything the program wrote to standard output and error so far.
    QString output();
    bool isRunning() const;
    // Poll while the event loop runs; false when the time is up first.
    bool waitForOutput(const QString &text, int timeoutMs = startTimeoutMs);
    bool waitForExit(int timeoutMs = startTimeoutMs);

    // Generous: sanitizer builds start slowly on a busy machine.
    static constexpr int startTimeoutMs = 120000;
    QProcess &process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_output;
};

// What a program that ran to its end left behind.
struct FinishedProgram
{
    bool finished = false; // false: it was still running when the time was up, and was killed
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

class ProgramSandbox
{
public:
    ProgramSandbox();

    bool isValid() const { return m_folder.isValid(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    void setEnvironment(const QString &name, const QString &value);
    // The machine-wide device lock file, kept in the sandbox so that test runs
    // never wait for each other (or for a vexonctl of the machine).
    QString deviceLockPath() const { return filePath(QStringLiteral("devices.lock")); }
    // The simulated world file of the programs the sandbox starts.
    QString worldPath() const { return filePath(QStringLiteral("world.json")); }
    // Writes `json` there and has the programs use it; false when it cannot be written.
    bool useWorld(const QByteArray &json);
    // Has the programs the sandbox starts from now on journal every library call
    // into one file of the sandbox; returns its path.
    QString useJournal();
    // Where commands run; the build folder unless set.
    void setWorkingDirectory(const QString &path) { m_workingDirectory = path; }

    // Starts `program` (the tool by default) on the virtual X server.
    std::unique_ptr<RunningProgram> start(const QString &program = QStringLiteral(VEXON_PROGRAM),
                                          const QStringList &arguments = {});
    // Starts `program` with arguments, standard output and error apart and
    // standard input closed (not a terminal); the caller collects it.
    std::unique_ptr<QProcess> startCommand(const QString &program, const QStringList &arguments);
    // The same, run to its end.
    FinishedProgram run(const QString &program, const QStringList &arguments,
                        int timeoutMs = RunningProgram::startTimeoutMs);

private:
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    QString m_workingDirectory = QStringLiteral(VEXON_BINARY_DIR);
};

// The whole content of the file at `path`; empty when it cannot be read.
QByteArray fileContent(const QString &path);

// How many calls of the library function `function` a journal file's content records.
int journalCallCount(const QByteArray &journal, const QByteArray &function);

// The title of the program's main window.
inline const QString mainWindowTitle = QStringLiteral("Tarvell Vexon+ configuration tool");

// Log lines the tests wait for.
namespace logLine {
inline const QString listening = QStringLiteral("listening for restore requests");
inline const QString restored = QStringLiteral("restored the window for a second start");
inline const QString askedToRestore = QStringLiteral("asked the running instance to restore");
} // namespace logLine
