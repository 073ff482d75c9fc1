// The command line's part of the store: runs a device search the way the
// window's search button does (the engine lists, supported devices are opened
// with the next id) and keeps what the engine reports about each device.
#pragma once

#include "DeviceRecord.h"

#include <QList>
#include <QObject>

#include <functional>

class EngineActions;
class QcapEngine;

class DeviceRoster : public QObject
{
    Q_OBJECT
public:
    DeviceRoster(EngineActions &actions, QcapEngine &engine);

    enum class Signals { Awaited, Skipped };
    // Closes every device, lists and opens them afresh and, when the signals are
    // awaited, waits until each one opened has reported its input signal (at most
    // signalSettleMs: a device without signal reports nothing). False when the
    // engine did not answer in time.
    bool search(Signals signalWait = Signals::Awaited);
    // Waits until each open device has reported its input signal, at most
    // signalSettleMs: a device without signal reports nothing.
    void awaitSignals();

    QList<DeviceRecord> devices() const { return m_devices; }
    QList<UnopenedDevice> unopened() const { return m_unopened; }
    // What a DEVICE word names: the device whose full serial text equals it, or
    // the device with that list number written as plain decimal digits (no
    // sign, space or leading zero). A word naming two devices (one by serial and
    // another by number, or two sharing a serial text) names none.
    enum class Ambiguity { None, SerialAndNumber, SharedSerial };
    struct Choice
    {
        const DeviceRecord *device = nullptr;
        Ambiguity ambiguity = Ambiguity::None;
    };
    Choice find(const QString &name) const;
    // The device with this list number in this search's list; null when none.
    const DeviceRecord *device(int number) const;

    // Waits until the engine has handled every request sent before and its
    // results have arrived here; false when that took longer than timeoutMs.
    bool waitForEngine(int timeoutMs);

    static constexpr int signalSettleMs = 1500;

private slots:
    void onReply(const QString &hwID, const QVariant &deviceNum);
    void onCreated(const QVariant &id, const QString &hwID, const QString &deviceName,
                   const QString &fwVer, const QString &serialNumber);
    void onSignalStatus(const QVariant &id, const QString &status);

private:
    void connectResults();
    DeviceRecord *recordOf(const QVariant &id);
    void update(const QVariant &id, const std::function<void(DeviceRecord &)> &change);

    EngineActions &m_actions;
    QcapEngine &m_engine;
    // What this search asked to open, by id: id i is the i-th request.
    QList<QString> m_requestedHardwareIds;
    QList<DeviceRecord> m_devices;
    QList<UnopenedDevice> m_unopened;
    int m_barriersSent = 0;
    int m_barriersPassed = 0;
};
