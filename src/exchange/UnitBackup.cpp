#include "UnitBackup.h"

#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString UnitBackup::pathFor(const QString& databasePath, const QDateTime& when)
{
    return databasePath + QStringLiteral(".unit-") +
           when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".dat");
}

QString UnitBackup::write(const QString& databasePath, const ConfigurationImage& image,
                          const QDateTime& when, QString* error)
{
    if (databasePath.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("UnitBackup",
                                                 "the database has no file to keep it beside");
        return {};
    }
    // Through a database of its own, so that the file gets the version byte and a checksum that
    // matches the unit's bytes, whatever checksum the unit sent.
    Database backup;
    backup.image().setBytes(image.bytes());
    const QString path = pathFor(databasePath, when);
    if (!backup.writeDatabaseFile(path, error))
        return {};
    prune(databasePath);
    return path;
}

QStringList UnitBackup::backups(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    const QRegularExpression name(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(database.fileName()) +
                                            QStringLiteral("\\.unit-[0-9]{8}-[0-9]{6}\\.dat")));
    QStringList found;
    const QFileInfoList entries =
        database.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link named like a backup may point at anything; only a file of ours goes.
        if (entry.isSymLink() || !entry.isFile() || !name.match(entry.fileName()).hasMatch())
            continue;
        found << entry.filePath();
    }
    // The names hold the time with a fixed width, so name order is time order.
    found.sort();
    return found;
}

void UnitBackup::prune(const QString& databasePath, int keep)
{
    const QStringList all = backups(databasePath);
    for (qsizetype i = 0; i + keep < all.size(); ++i)
        QFile::remove(all[i]);
}
