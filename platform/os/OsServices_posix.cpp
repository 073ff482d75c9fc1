#include "OsServices.h"

namespace os {

// There is no COM here; worker threads need no per-thread set-up.
void initialiseThreadCom() {}
void uninitialiseThreadCom() {}

} // namespace os
