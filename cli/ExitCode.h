// The exit codes every command ends with.
#pragma once

enum ExitCode : int {
    Done = 0,
    DeviceFailed = 1,  // the device failed, is not there, or did not finish
    BadUsage = 2,      // bad usage, an invalid value or file; nothing was written
    WindowRunning = 3, // the window program drives the devices; nothing was done
};
