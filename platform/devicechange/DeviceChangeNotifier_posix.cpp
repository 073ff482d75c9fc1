// Capture devices of a POSIX system are the video nodes in /dev; a change of
// the folder is compared with the nodes seen before.
#include "DeviceChangeNotifier.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QSet>

class DeviceChangeNotifier::Source
{
public:
    // The nodes are read before the folder is watched, so the first change reports only what
    // differs from the state at construction.
    explicit Source(DeviceChangeNotifier *notifier) : m_nodes(videoNodes())
    {
        m_watcher.addPath(DeviceFolder);
        // The lambda runs in the notifier's context, and the watcher is a member of this Source,
        // so the connection ends before this object goes away.
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, notifier,
                         [this, notifier] {
                             const QSet<QString> now = videoNodes();
                             // Set differences: if before was {/dev/video0} and now is
                             // {/dev/video0, /dev/video1}, one arrival is sent for /dev/video1 and
                             // no removal.
                             for (const QString &node : now - m_nodes)
                                 emit notifier->deviceArrived(node);
                             for (const QString &node : m_nodes - now)
                                 emit notifier->deviceRemoved(node);
                             m_nodes = now;
                         });
    }

private:
    static inline const QString DeviceFolder = QStringLiteral("/dev");

    static QSet<QString> videoNodes()
    {
        QSet<QString> nodes;
        // QDir::System lists device nodes, which a Files filter alone would skip; each node is
        // recorded with its full /dev path.
        const QDir folder(DeviceFolder);
        for (const QString &name :
             folder.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files))
            nodes.insert(folder.filePath(name));
        return nodes;
    }

    QFileSystemWatcher m_watcher;
    QSet<QString> m_nodes;
};

DeviceChangeNotifier::DeviceChangeNotifier(QObject *parent)
    : QObject(parent), m_source(std::make_unique<Source>(this))
{
}

DeviceChangeNotifier::~DeviceChangeNotifier() = default;
