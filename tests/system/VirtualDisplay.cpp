/*
 * Starts a private Xvfb server on construction, reads the display number it reports and points
 * DISPLAY at it; the destructor stops the server.
 */
#include "VirtualDisplay.h"

namespace {
constexpr int serverStartTimeoutMs = 60000;
}

VirtualDisplay::VirtualDisplay()
{
    // -displayfd 1: the server writes the display number it took to stdout.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-dpi"),
                    QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(serverStartTimeoutMs))
        return;
    // Waits for a whole line; when no more data comes within the timeout the loop ends and the
    // empty read leaves the name empty.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(serverStartTimeoutMs)) {
    }
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return;
    m_name = QStringLiteral(":") + QString::fromLatin1(number);
    qputenv("DISPLAY", m_name.toLatin1());
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Terminates first and kills only if the server has not ended within the same timeout used for
    // starting.
    m_server.terminate();
    if (!m_server.waitForFinished(serverStartTimeoutMs))
        m_server.kill();
    m_server.waitForFinished();
}
