// How Windows reads a path before any file system sees it: the null device,
// a path in the device namespace, a reserved device name, or a file name.
// Plain text work, so it builds (and is tested) on every platform; "edid save"
// uses it on Windows.
#pragma once

#include <QString>

struct WindowsName
{
    enum class Kind {
        File,            // a file name (also "\\?\C:\..." and "\\?\UNC\...")
        NullDevice,      // "NUL" or "\\.\NUL", any letter case
        DeviceNamespace, // "\\.\...", "\\?\GLOBALROOT\...", "\??\PhysicalDrive0"
        ReservedDevice,  // CON, PRN, AUX, NUL, COM1-9, LPT1-9, ... in any folder
    };
    Kind kind = Kind::File;
    // For a reserved device, its name in upper case ("COM1").
    QString device;
};

// Either slash separates; a drive ("C:CON") is no part of the name.
WindowsName windowsName(const QString &path);
