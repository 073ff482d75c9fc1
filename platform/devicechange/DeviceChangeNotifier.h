// Tells when a video capture device is plugged in or unplugged: the simulated
// world's arrivals and removals, or on Windows the system's device-interface
// notifications for capture devices. Signals come from whichever thread saw
// the change; connect with the automatic type.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DeviceChangeNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DeviceChangeNotifier(QObject *parent = nullptr);
    ~DeviceChangeNotifier() override;

signals:
    // devicePath: the system's device path, as the camera list names devices.
    void deviceArrived(const QString &devicePath);
    void deviceRemoved(const QString &devicePath);

private:
    class Source; // the platform's side, defined with it
    std::unique_ptr<Source> m_source;
};
