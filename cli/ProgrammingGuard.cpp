#include "ProgrammingGuard.h"

#include "Output.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

std::atomic<bool> noticeGiven{false};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break are held off; closing the
// console, logging off and shutting down cannot be, so those keep their way.
BOOL WINAPI holdOffInterrupts(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (!noticeGiven.exchange(true))
        output::error(ProgrammingGuard::notice());
    return TRUE;
}

#else

constexpr std::array<int, 4> heldSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};
std::array<struct sigaction, heldSignals.size()> previousActions;
// The write end of the live guard's pipe; a signal handler may only write there.
volatile sig_atomic_t noteDescriptor = -1;

void noteSignal(int)
{
    const int savedError = errno;
    const char byte = 1;
    if (noteDescriptor >= 0) {
        // A full pipe already holds a note; nothing is lost.
        [[maybe_unused]] const auto written = ::write(noteDescriptor, &byte, 1);
    }
    errno = savedError;
}

#endif

} // namespace

QString ProgrammingGuard::notice()
{
    return QStringLiteral("The device is being programmed; vexonctl will end when it is done.");
}

#ifdef _WIN32

ProgrammingGuard::ProgrammingGuard()
{
    noticeGiven = false;
    SetConsoleCtrlHandler(holdOffInterrupts, TRUE);
}

ProgrammingGuard::~ProgrammingGuard()
{
    SetConsoleCtrlHandler(holdOffInterrupts, FALSE);
}

#else

ProgrammingGuard::ProgrammingGuard()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Without a pipe to note them on, the signals are still held off, silently.
    action.sa_handler = SIG_IGN;
    if (::pipe(m_pipe) == 0) {
        for (const int end : m_pipe)
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        for (const int end : m_pipe)
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        noteDescriptor = m_pipe[1];
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &ProgrammingGuard::onSignalNoted);
        action.sa_handler = noteSignal;
    }
    for (size_t i = 0; i < heldSignals.size(); ++i)
        ::sigaction(heldSignals[i], &action, &previousActions[i]);
}

ProgrammingGuard::~ProgrammingGuard()
{
    for (size_t i = 0; i < heldSignals.size(); ++i)
        ::sigaction(heldSignals[i], &previousActions[i], nullptr);
    noteDescriptor = -1;
    m_notifier.reset();
    for (const int end : m_pipe) {
        if (end >= 0)
            ::close(end);
    }
}

void ProgrammingGuard::onSignalNoted()
{
    char bytes[16];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_told)
        return;
    m_told = true;
    output::error(notice());
}

#endif
