// Operating-system services the program needs, one header for both platforms:
// OsServices_windows.cpp holds the Windows calls, OsServices_posix.cpp what runs here.
#pragma once

#include <QString>

namespace os {

// Initialises COM for the calling thread as multithreaded; the result is not
// examined. A no-op where there is no COM.
void initialiseThreadCom();
// Undoes one initialiseThreadCom on the calling thread.
void uninitialiseThreadCom();

} // namespace os
