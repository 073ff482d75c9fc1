// Whether open devices play their audio input on the default audio output once
// their input locks. Only the window asks for it: the command line and the
// tests that do not need sound never open the sound system.
#pragma once

enum class AudioPlayback { Off, OnSignalLock };
