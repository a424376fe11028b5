#pragma once

#include "ImportPlan.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

// The rows of an import plan as a table: where the row is in the file, what importing does with
// it, its cells as read, and what changes or why it is refused. A file of ten thousand rows is
// shown without a widget per cell; the texts are made as the view asks for them.
class ImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column before the plan's own: the line of a spreadsheet, the entry of a dump (whose
    // rows have no line).
    static constexpr int PlaceColumn = 0;
    static constexpr int ActionColumn = 1;
    static constexpr int FirstCellColumn = 2;

    // The plan must outlive the model.
    explicit ImportRowsModel(const ImportPlan& plan, QObject* parent = nullptr);

    // Only the refused rows, or all of them.
    void setOnlyRefused(bool only);
    bool onlyRefused() const { return onlyRefused_; }
    // The plan's row shown at a row of the table.
    const ImportRow& rowAt(int row) const;
    int detailsColumn() const { return FirstCellColumn + int(plan_.columns().size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Changes of a changed row, problems of a refused one, one text per line.
    static QStringList detailsOf(const ImportRow& row);
    QString textAt(const ImportRow& row, int column) const;

    const ImportPlan& plan_;
    bool onlyRefused_ = false;
    // The plan's rows that are shown, by their index in the plan; empty while all are.
    QList<int> shown_;
    QIcon refusedIcon_;
};
