// The results of capture-library calls. Every call's result is examined: a
// failure either changes what the engine does next, or, where nothing else
// depends on it, is at least logged.
#pragma once

#include "qcap.h"

inline bool succeeded(QRESULT result)
{
    return result == QCAP_RS_SUCCESSFUL;
}

// Whether the call succeeded; a failure leaves one debug line naming the call,
// the device id (none for -1) and the result code.
bool checked(QRESULT result, const char *call, int deviceId = -1);
