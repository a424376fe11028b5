#pragma once

#include "ImportPlan.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

// A database as `dump` prints it, planned against a database: the dump says what the whole
// database holds, so every value it gives that differs is written, pagers and groups it does not
// list are removed, and what it leaves out (the bytes after a text's end, free slots) stays as
// it was. A value is taken as edited when it differs from the database's; a dump that gives one
// value twice (a pager's capcode inside capWord too, a name under names) must not give it two
// edited values. New and changed entries follow the editors' rules. A dump is taken whole: one
// refused entry, and nothing is written.
class DumpImport {
    Q_DECLARE_TR_FUNCTIONS(ImportPlan)
public:
    DumpImport(const Database& target, Database& result)
        : target_(target)
        , result_(result)
    {}

    // False when the dump's shape is not a dump's (error says why).
    bool plan(const QJsonObject& dump, QString* error);

    const QList<ImportRow>& rows() const { return rows_; }
    const QStringList& notes() const { return notes_; }

private:
    struct Field;
    struct Entry;
    // A pager or group the dump keeps, by its row and where it now lies.
    struct PlacedRecord {
        qsizetype row = 0;
        int slot = 0;
        bool group = false;
    };

    void planNames(const QJsonObject& dump);
    void planRecords(const QJsonObject& dump);
    void planTable(const QJsonArray& entries, bool groups);
    void planEntry(const Entry& entry, ImportRow& row);
    // Other entries become rows only when they change or are refused.
    void record(ImportRow row);
    void checkRecordRules(const PlacedRecord& placed);
    void checkTarget(uint16_t localId, const QString& field, ImportRow& row) const;

    const Database& target_;
    Database& result_;
    QList<ImportRow> rows_;
    QStringList notes_;
    QList<PlacedRecord> placed_;
    int unchangedOthers_ = 0;
};
