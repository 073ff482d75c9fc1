// The private copy of the bytes a device is updated with. The capture library
// and the recovery library take a path; they get this copy's, never the user's
// file, so what they read is exactly what was checked and stamped, and the
// user's file is never written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

class FirmwareCopy
{
public:
    // Writes content into a new file, readable and writable only by this user,
    // in this process's folder of the private copy folder; null when that fails.
    // The suffix keeps the kind of the file the content came from.
    static std::unique_ptr<FirmwareCopy> write(const QByteArray &content, const QString &suffix);

    // Removes the folders of processes that no longer run: copies left behind by
    // a program that was killed during an update.
    static void removeAbandonedCopies();

    // The copy goes away with the object.
    ~FirmwareCopy() = default;

    QString path() const { return m_file.fileName(); }

private:
    explicit FirmwareCopy(const QString &pattern) : m_file(pattern) {}

    QTemporaryFile m_file;
};
