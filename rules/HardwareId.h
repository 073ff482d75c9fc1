// Hardware IDs ("4F195300": USB vendor ID then product ID) as device paths carry them.
#pragma once

#include <QString>

// The hardware ID in an upper-case device path: the four characters after the
// first "VID_" followed by the four after the first "PID_". A missing marker
// takes the characters from position 3 instead, so odd names still give an ID.
QString hardwareIdFromPath(const QString &upperCasePath);

// The fragment a device path of this hardware ID contains: "USB#VID_4F19&PID_5300&".
QString devicePathFragment(const QString &hardwareId);
