/*
 * Launches the program under test and command-line tools with an environment that each sandbox
 * builds once, and wraps the processes it launches. The constructor sets the temporary folder, the
 * device lock, the display platform, the scene graph backend and the logging rules in
 * m_environment. setEnvironment, useWorld and useJournal change that environment further, and only
 * processes started afterwards see the changes. start() returns a RunningProgram that owns its
 * process and accumulates its merged output; startCommand() and run() keep output and error apart,
 * and run() also waits for the process and collects both.
 */
#include "ProgramSandbox.h"

#include <QFile>
#include <QTest>

RunningProgram::RunningProgram(std::unique_ptr<QProcess> process) : m_process(std::move(process)) {}

RunningProgram::~RunningProgram()
{
    // Killing and then waiting keeps a program that is still running from outliving the test that
    // started it.
    if (isRunning()) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

QString RunningProgram::output()
{
    // readAll drains the channel, so each call appends only what arrived since the previous call,
    // and m_output accumulates everything.
    m_output += QString::fromLocal8Bit(m_process->readAll());
    return m_output;
}

bool RunningProgram::waitForOutput(const QString &text, int timeoutMs)
{
    // Each poll rereads output, so a text that arrives in several pieces is still found once it is
    // complete.
    return QTest::qWaitFor([&] { return output().contains(text); }, timeoutMs);
}

bool RunningProgram::waitForExit(int timeoutMs)
{
    return QTest::qWaitFor([&] { return !isRunning(); }, timeoutMs);
}

bool RunningProgram::isRunning() const
{
    // Starting counts as running too, so waitForExit also waits through a process that has not
    // finished starting.
    return m_process->state() != QProcess::NotRunning;
}

ProgramSandbox::ProgramSandbox() : m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert(QStringLiteral("TMPDIR"), m_folder.path());
    m_environment.insert(QStringLiteral("VEXON_DEVICE_LOCK"), deviceLockPath());
    // The tests close the window the way a window manager does, so the program
    // needs a real X connection rather than the offscreen platform.
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Drawn as on a user's machine, with OpenGL (Mesa): the software scene graph
    // the offscreen tests use cannot draw video.
    m_environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Qt's platform plugin messages are turned off and the program's debug categories on, so the
    // log lines the tests wait for are printed.
    m_environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                         QStringLiteral("qt.qpa.*=false;vexon.*.debug=true"));
}

void ProgramSandbox::setEnvironment(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
}

bool ProgramSandbox::useWorld(const QByteArray &json)
{
    QFile world(worldPath());
    // A short write fails as well, and the environment is then left as it was, so programs keep
    // whatever world was set before.
    if (!world.open(QIODevice::WriteOnly) || world.write(json) != json.size())
        return false;
    setEnvironment(QStringLiteral("VEXON_SIM_WORLD"), world.fileName());
    return true;
}

QString ProgramSandbox::useJournal()
{
    // Only the path is chosen and passed on; the file is not created here.
    const QString path = filePath(QStringLiteral("journal.txt"));
    setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), path);
    return path;
}

std::unique_ptr<RunningProgram> ProgramSandbox::start(const QString &program,
                                                      const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    // Error is merged into output, so RunningProgram::output holds both in the order they were
    // read.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(QStringLiteral(VEXON_BINARY_DIR));
    process->start(program, arguments);
    return std::make_unique<RunningProgram>(std::move(process));
}

std::unique_ptr<QProcess> ProgramSandbox::startCommand(const QString &program,
                                                       const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setWorkingDirectory(m_workingDirectory);
    process->start(program, arguments);
    // Closing input right after the start gives the command end of file at once instead of leaving
    // it waiting on a read.
    process->closeWriteChannel();
    return process;
}

FinishedProgram ProgramSandbox::run(const QString &program, const QStringList &arguments,
                                    int timeoutMs)
{
    const std::unique_ptr<QProcess> process = startCommand(program, arguments);
    FinishedProgram result;
    result.finished = process->waitForFinished(timeoutMs);
    // A command that overran is killed and waited for, then reported with finished false.
    if (!result.finished) {
        process->kill();
        process->waitForFinished();
    }
    // A crash or the kill above is reported as -1 instead of whatever exitCode holds.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.standardOutput = QString::fromUtf8(process->readAllStandardOutput());
    result.standardError = QString::fromUtf8(process->readAllStandardError());
    return result;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int journalCallCount(const QByteArray &journal, const QByteArray &function)
{
    int count = 0;
    // A call line starts with the function name and a space, so counting OPEN does not also count
    // lines of OPEN_EX.
    for (const QByteArray &line : journal.split('\n'))
        count += line.startsWith(function + ' ') ? 1 : 0;
    return count;
}
