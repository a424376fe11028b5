/*
 * A table model over an ImportPlan that it holds by reference, so the plan must outlive it. Its
 * columns are the place (an entry name or a line number), the action, one column per column of the
 * file, and finally the details. When only refused rows are shown, shown_ lists their indexes in
 * the plan, and rowAt maps each view row through that list.
 */
#include "ImportRowsModel.h"

#include <QApplication>
#include <QStyle>

ImportRowsModel::ImportRowsModel(const ImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent)
    , plan_(plan)
    , refusedIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{}

void ImportRowsModel::setOnlyRefused(bool only)
{
    // Asking for the state already in force does not reset the view.
    if (only == onlyRefused_)
        return;
    // The reset surrounds the change of mapping, so that views drop any index into the old rows.
    beginResetModel();
    onlyRefused_ = only;
    shown_.clear();
    if (only) {
        const QList<ImportRow>& rows = plan_.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].action == ImportRow::Action::Refused)
                shown_ << i;
    }
    endResetModel();
}

const ImportRow& ImportRowsModel::rowAt(int row) const
{
    // If the refused rows sit at plan rows 2 and 5, shown_ is {2, 5} and view row 1 reads plan row
    // 5; unfiltered rows map straight through.
    return plan_.rows().at(onlyRefused_ ? shown_.at(row) : row);
}

int ImportRowsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows.
    if (parent.isValid())
        return 0;
    return int(onlyRefused_ ? shown_.size() : plan_.rows().size());
}

int ImportRowsModel::columnCount(const QModelIndex& parent) const
{
    // The details column is the last one, so the count is its index plus one.
    return parent.isValid() ? 0 : detailsColumn() + 1;
}

QStringList ImportRowsModel::detailsOf(const ImportRow& row)
{
    switch (row.action) {
    case ImportRow::Action::Changed:
        // Changed rows show their changes, refused rows their problems, and any other action shows
        // nothing.
        return row.changes;
    case ImportRow::Action::Refused:
        return row.problems;
    default:
        return {};
    }
}

QString ImportRowsModel::textAt(const ImportRow& row, int column) const
{
    if (column == PlaceColumn)
        return plan_.kind() == ImportPlan::Kind::Dump ? row.item
               : row.line > 0                         ? QString::number(row.line)
                                                      : QString();
    if (column == ActionColumn)
        return ImportPlan::actionText(row.action);
    if (column == detailsColumn()) {
        // A problem may span lines; the row stays one line high and the tooltip has it whole.
        QString flat = detailsOf(row).join(QStringLiteral("; "));
        flat.replace(u'\n', u' ');
        return flat;
    }
    // File cells start at FirstCellColumn, and value() gives an empty string for a cell that a
    // short row lacks.
    return row.cells.value(column - FirstCellColumn);
}

QVariant ImportRowsModel::data(const QModelIndex& index, int role) const
{
    // The row check keeps an index from before a filter reset from reading past the shown rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ImportRow& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return textAt(row, index.column());
    case Qt::ToolTipRole:
        if (index.column() == detailsColumn()) {
            const QStringList details = detailsOf(row);
            // The tooltip lists one change or problem per line, and there is none when the list is
            // empty.
            return details.isEmpty() ? QVariant() : QVariant(details.join(u'\n'));
        }
        return index.column() == ActionColumn ? QVariant(ImportPlan::describe(row)) : QVariant();
    case Qt::DecorationRole:
        // An icon rather than a colour alone, so that the refused rows stand out in grey too.
        if (index.column() == ActionColumn && row.action == ImportRow::Action::Refused)
            return refusedIcon_;
        return {};
    case Qt::TextAlignmentRole:
        // Line numbers are right-aligned; a dump's entry names keep the default alignment.
        if (index.column() == PlaceColumn && plan_.kind() != ImportPlan::Kind::Dump)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == PlaceColumn)
        return plan_.kind() == ImportPlan::Kind::Dump ? tr("Entry") : tr("Line");
    if (section == ActionColumn)
        return tr("Action");
    if (section == detailsColumn())
        return tr("Changes or problems");
    // A file column with no name gets an empty header.
    return plan_.columns().value(section - FirstCellColumn);
}
