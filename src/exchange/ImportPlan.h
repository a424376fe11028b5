#pragma once

#include "Database.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One row of an import file (or one entry of a JSON dump) and what importing it would do.
struct ImportRow {
    enum class Action { New, Changed, Unchanged, Removed, Refused };

    // The line of the file where the row starts (1 for the header); 0 for an entry of a dump.
    int line = 0;
    // What the row is about: "Pager 12", "Group 300", "Alarm 2", "Setting answerRings"...
    QString item;
    // The display name the row gives (or, for a dump's other entries, empty).
    QString name;
    // The row's cells as read, in the order of ImportPlan::columns().
    QStringList cells;
    Action action = Action::Unchanged;
    // For Changed: one text per value that changes ("Cap Code: 1234 → 1240").
    QStringList changes;
    // For Refused: every reason, in the words the editors use; the row is left out.
    QStringList problems;
};

// What importing a file into a database would do, worked out without changing either: the file
// is read (a spreadsheet's pagers or groups as TSV or CSV, or a database as `dump` prints it),
// every row is checked with the editors' rules against the database and the rows before it, and
// the database as it would be afterwards is kept, so that applying is one step.
//
// Spreadsheet files: tab, comma or semicolon separated, fields in double quotes where they hold
// a separator, a quote or a line break; UTF-8 (with or without BOM), UTF-16 with BOM, or
// Latin-1. The first line names the columns by the reports' titles in English or Spanish:
// pagers have Cap Code or Receiver Type, groups have Rotary or Members. Rows are matched to the
// database by Local ID: a pager or group that exists is changed, one that does not is added;
// nothing is removed. A column the file leaves out keeps what the database holds.
//
// A dump describes a whole database: its entries replace the database's, pagers and groups it
// does not list are removed, and a dump of a database imported into it changes no byte.
class ImportPlan {
    Q_DECLARE_TR_FUNCTIONS(ImportPlan)
public:
    enum class Kind { Pagers, Groups, Dump };

    // A larger file is refused before it is read whole.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;
    // More rows than this are refused outright: a database holds 1000 pagers and 20 groups.
    static constexpr int MaxRows = 10000;

    // Reads the file at path (a regular file only) and plans it against target.
    static ImportPlan read(const QString& path, const Database& target);
    static ImportPlan fromBytes(const QByteArray& bytes, const Database& target);

    ImportPlan(const ImportPlan& other);
    ImportPlan& operator=(const ImportPlan& other);
    ImportPlan(ImportPlan&&) noexcept;
    ImportPlan& operator=(ImportPlan&&) noexcept;
    ~ImportPlan();

    // False when the whole file was refused (unreadable, binary, no usable header, too many
    // rows); error() says why, and there are no rows.
    bool isValid() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    Kind kind() const { return kind_; }
    // Titles of the file's columns as the preview shows them (the report's own titles, in the
    // user's language), for the cells of every row.
    const QStringList& columns() const { return columns_; }
    // Remarks on the file as a whole that refuse nothing (a column that is not read...).
    const QStringList& notes() const { return notes_; }
    const QList<ImportRow>& rows() const { return rows_; }

    int count(ImportRow::Action action) const;
    bool hasRefused() const { return count(ImportRow::Action::Refused) > 0; }
    // Whether applying would change the database at all.
    bool changesAnything() const;

    // The database as it is once every row that was not refused has been written.
    const Database& result() const { return *result_; }
    // Writes those rows into database (the one the plan was made against): its image and names
    // become the result's, and it is marked modified when anything changed.
    void apply(Database& database) const;

    static QString actionText(ImportRow::Action action);
    // A text as a row shows it: a file may hold a cell of megabytes, which no preview needs whole.
    static QString elided(const QString& text);
    // A row as one line: "line 4: Pager 12 "Bar": changed: Cap Code: 1234 → 1240".
    static QString describe(const ImportRow& row);

private:
    ImportPlan();
    friend class ImportPlanner;

    QString error_;
    Kind kind_ = Kind::Pagers;
    QStringList columns_;
    QStringList notes_;
    QList<ImportRow> rows_;
    std::unique_ptr<Database> result_;
};
