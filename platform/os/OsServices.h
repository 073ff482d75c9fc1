// Operating-system services the program needs, one header for both platforms:
// OsServices_windows.cpp holds the Windows calls, OsServices_posix.cpp what runs here.
#pragma once

#include <QString>

class QWindow;

namespace os {

// Initialises COM for the calling thread as multithreaded; the result is not
// examined. A no-op where there is no COM.
void initialiseThreadCom();
// Undoes one initialiseThreadCom on the calling thread.
void uninitialiseThreadCom();

// The machine's hardware UUID as the system reports it, or an empty text when
// it cannot be read.
QString machineUuid();

// Brings the running first instance's window back on screen: the top-level
// window titled exactly `title` (Windows), or the window that listens at the
// local socket `address` (elsewhere). Nothing happens when there is no such
// window yet.
void restoreRunningInstance(const QString &title, const QString &address);

// Lets a later start restore `window` through restoreRunningInstance with the
// same `address`. Call once the window exists, only in the first instance.
// Windows finds the window by its title and needs nothing here.
void acceptRestoreRequests(QWindow *window, const QString &address);

// Whether a process with this id runs now (one of another user's counts too).
bool isProcessRunning(qint64 processId);

#ifdef _WIN32
// The process command line as a conventional argument vector in the ANSI code
// page: argc strings followed by a null entry. Returns null when the command
// line cannot be split. Release with freeArgumentVector.
char **commandLineArgumentVector(int *argc);
void freeArgumentVector(char **argv);
#endif

} // namespace os
