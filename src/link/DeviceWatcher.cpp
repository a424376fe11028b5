/*
 * Tells when serial devices may have changed, once the watched folders have been quiet for a
 * while. setFolders stores the wanted folders, and rearm maps each one to its nearest existing
 * folder. rearm then drops watches that are no longer wanted or whose folder is gone, and adds the
 * new ones. Each directory change runs rearm again and restarts the single-shot timer, so a burst
 * of changes gives one devicesChanged.
 */
#include "DeviceWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder itself when it exists, else the nearest one above it that does.
QString nearestExisting(const QString& folder)
{
    // A relative folder resolves against the current directory. With /dev/serial gone,
    // "/dev/serial/by-id" climbs to "/dev".
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        // At the filesystem root the parent equals the path, so an empty result means nothing
        // exists and the caller skips that folder.
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

} // namespace

DeviceWatcher::DeviceWatcher(QObject* parent)
    : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this, &DeviceWatcher::devicesChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A missing folder may have appeared, or a watched one gone with its last device.
        rearm();
        // Restarting on every change delays the signal until SettleMs after the last one.
        settle_.start();
    });
}

void DeviceWatcher::setFolders(const QStringList& folders)
{
    folders_ = folders;
    rearm();
}

void DeviceWatcher::rearm()
{
    QStringList wanted;
    for (const QString& folder : folders_) {
        const QString existing = nearestExisting(folder);
        // Two folders that fall back to the same ancestor share a single watch.
        if (!existing.isEmpty() && !wanted.contains(existing))
            wanted.append(existing);
    }
    QStringList gone;
    for (const QString& watched : watcher_.directories()) {
        if (!wanted.contains(watched) || !QFileInfo(watched).isDir())
            gone.append(watched);
    }
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watcher_.directories().contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        watcher_.addPaths(added);
}

QStringList DeviceWatcher::serialFolders(const QString& deviceRoot)
{
    return {deviceRoot, deviceRoot + QStringLiteral("/serial/by-id")};
}

QString DeviceWatcher::folderOf(const QString& portPath)
{
    return QFileInfo(portPath).absolutePath();
}
