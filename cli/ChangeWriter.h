// Writes a device's setting changes the way the window's actions do and checks
// what the device made of them; "set" and "apply" both write through it.
#pragma once

#include "DeviceRecord.h"
#include "ExitCode.h"
#include "SettingChanges.h"

class Session;

// Sends `changes` to the device `before` describes (as the session's search
// listed it) in the window's order and waits for the engine's answers. Done
// when the device took and reads back every change; otherwise DeviceFailed,
// with one sentence per problem printed.
ExitCode writeChanges(Session &session, const DeviceRecord &before, const SettingChanges &changes);
