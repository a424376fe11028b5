#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Says when serial devices may have come or gone: a USB adapter plugged in or pulled (the
// kernel's node in /dev, udev's links in /dev/serial/by-id), or a simulated unit's link made
// anew. Folders are watched through inotify, so nothing is polled. A folder that does not exist
// (udev removes /dev/serial with the last adapter) is watched through the nearest folder above
// it that does, and taken up again once it is back.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // udev makes its links a moment after the kernel makes the node, and sets the node's owner
    // and mode after that: a change is told once the folders have been quiet this long.
    static constexpr int SettleMs = 300;

    explicit DeviceWatcher(QObject* parent = nullptr);

    // Watches these folders from now on, instead of those watched before.
    void setFolders(const QStringList& folders);
    // The folders watched for them, each the nearest existing one (for tests).
    QStringList watchedFolders() const { return watcher_.directories(); }

    // Where a system's serial ports come and go: the device folder and its by-id links.
    static QStringList serialFolders(const QString& deviceRoot = QStringLiteral("/dev"));
    // The folder in which a port's name appears again when its device comes back: that of the
    // name itself, not of what a link points to (a by-id link outlives the ttyUSB it names).
    static QString folderOf(const QString& portPath);

signals:
    // Something came or went in a watched folder, and the folders have settled since.
    void devicesChanged();

private:
    void rearm();

    QFileSystemWatcher watcher_;
    QStringList folders_;
    QTimer settle_;
};
