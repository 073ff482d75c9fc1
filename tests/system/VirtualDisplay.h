// A private virtual X server for one test process. Xvfb picks a free display
// number itself and reports it, so parallel test runs never fight over one;
// DISPLAY is set for this process and every program it starts afterwards.
#pragma once

#include <QProcess>
#include <QString>

class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return !m_name.isEmpty(); }
    // ":N", or empty when the server did not start.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
