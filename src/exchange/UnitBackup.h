#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class ConfigurationImage;

// The unit's configuration kept beside a database before a download replaces it, as
// "<database file name>.unit-YYYYMMDD-HHMMSS.dat" (local time). It is a database file like any
// other, so that File Open takes it and a download puts the unit's configuration back. Only the
// newest backups of each database are kept.
class UnitBackup {
public:
    static constexpr int Kept = 10;

    // Where the backup of the database at databasePath taken at `when` goes.
    static QString pathFor(const QString& databasePath, const QDateTime& when);
    // Writes image as a database file beside databasePath (replacing a backup of the same
    // second) and then removes the oldest backups beyond Kept. The path written, or empty with
    // error saying why.
    static QString write(const QString& databasePath, const ConfigurationImage& image,
                         const QDateTime& when, QString* error);
    // The backups of the database, oldest first: the regular files beside it whose names are
    // exactly its name, ".unit-", a date and time, and ".dat".
    static QStringList backups(const QString& databasePath);
    // Removes all but the newest `keep` of backups(databasePath); nothing else is touched.
    static void prune(const QString& databasePath, int keep = Kept);
};
