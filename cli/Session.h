// One run of a command that drives devices: the engine wired to the command
// line's own engine actions, the roster that keeps what it reports, and the two
// guards that keep programs apart (no window running; the machine-wide device
// lock, shared by reading runs and held alone by a changing one).
#pragma once

#include "Commands.h"
#include "DeviceLock.h"
#include "DeviceRoster.h"
#include "EngineActions.h"
#include "ExitCode.h"

#include <QString>

#include <memory>

class QcapEngine;

class Session
{
public:
    enum class Access { ReadOnly, Changes };
    // Search: a device search that waits for the input signals (they are shown);
    // SearchWithoutSignals: one for a command that never shows them.
    enum class Discovery { Search, SearchWithoutSignals, None };
    explicit Session(WhenBusy whenBusy);
    ~Session();

    // Takes the device lock (waiting for the vexonctl holding it, unless told
    // to refuse), refuses with WindowRunning while the window program runs, then starts the
    // engine and (unless told not to) searches for devices. Returns Done or the
    // code to end with; the reason has been printed.
    ExitCode open(Access access, Discovery discovery = Discovery::Search);
    // open() with a search, for the device named on the command line: Done with
    // `device` set, or the code to end with (DeviceFailed when no listed device
    // has that name, BadUsage when the name is ambiguous); the reason has been printed.
    ExitCode openFor(Access access, const QString &name, const DeviceRecord *&device,
                     Discovery discovery = Discovery::Search);

    EngineActions &actions() { return m_actions; }
    DeviceRoster &roster() { return *m_roster; }
    // Searches again, so that what the devices hold now is read back.
    ExitCode readBack(Discovery discovery = Discovery::Search);
    // Waits until the engine has answered every request sent so far.
    ExitCode awaitAnswers();
    // A reading run makes way for a changing one: closes the devices and lets
    // the device lock go; resume() waits for the change to end and opens again.
    void stepAside();
    ExitCode resume();
    // Whether a changing vexonctl waits for the devices or changes them now.
    static bool changeWaiting();

private:
    ExitCode lockDevices(Access access);
    // Takes one lock, waiting or refusing as the command line asked.
    ExitCode take(DeviceLock &lock, DeviceLock::Mode mode);
    // Closes every device the window's way (exitApp) and stops the engine.
    void close();

    WhenBusy m_whenBusy;
    DeviceLock m_deviceLock;
    DeviceLock m_changeNotice{DeviceLock::changeNoticePath()};
    EngineActions m_actions;
    std::unique_ptr<QcapEngine> m_engine;
    std::unique_ptr<DeviceRoster> m_roster;
};

// Whether the window program runs on this machine, by its single-instance marker.
bool windowProgramRuns();
