// What a simulated device looks like when nobody says otherwise.
#pragma once

#include "qcap_sim_control.h"

namespace qcapsim {

// The two devices of a world without a world file.
QList<DeviceSetup> defaultWorld();

// Fills every identity and setting property the setup leaves out: device path,
// properties 6/20/27 from the identity fields, sensible setting values and four
// EDID slots of 256 bytes. Values already present are kept.
void completeDeviceSetup(DeviceSetup &setup, int worldId);

// A plausible 256-byte EDID (base block with a 1920x1080p60 timing and one CTA
// extension), with valid checksums.
QByteArray genericEdid();

// "22.07.12" and the property 6 value 0x000C0716 name the same version.
bool parseFirmwareVersion(const QString &text, uint32_t *value);

} // namespace qcapsim
