/*
 * Shows an ImportPlan before it is applied and runs the import from the File menu. chooseAndImport
 * asks for a file and builds the plan. It warns when the plan cannot be used, and otherwise runs
 * this dialog modally. The dialog shows the file name, the counts per action, the plan's notes,
 * and a table of every row through ImportRowsModel, which reads plan_ by reference. Apply writes
 * the plan into the database and closes; Cancel closes without writing.
 */
#include "ImportPreviewDialog.h"

#include "Database.h"
#include "FileDialog.h"
#include "ImportRowsModel.h"
#include "MessageBox.h"
#include "ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Rows measured when the columns are fitted: enough for a fair width, few enough that a file of
// ten thousand rows opens at once.
constexpr int MeasuredRows = 200;
// A cell's text longer than this is cut in the view; its tooltip has it whole.
constexpr int WidestCell = 280;

} // namespace

ImportPreviewDialog::ImportPreviewDialog(ImportPlan plan, const QString& path, Database& database,
                                         QWidget* parent)
    : QDialog(parent)
    , plan_(std::move(plan))
    , database_(database)
    , model_(new ImportRowsModel(plan_, this))
    , file_(new QLabel(this))
    , counts_(new QLabel(this))
    , notes_(new QLabel(this))
    , table_(new QTableView(this))
    , onlyRefused_(new QCheckBox(tr("&Show only refused rows"), this))
    , refused_(new QLabel(
          tr("Rows with a problem are left out. Mend the file and import it again to take them."),
          this))
    , apply_(new QPushButton(tr("&Apply"), this))
    , cancel_(new QPushButton(tr("Cancel"), this))
{
    // The title comes from the plan's kind, so that a dump chosen under Import Pagers is titled
    // Import Database.
    setWindowTitle(title(plan_.kind()));
    const QString nativePath = QDir::toNativeSeparators(path);
    // The label shows only the file name; its tooltip holds the full native path.
    file_->setText(tr("File: %1").arg(QFileInfo(path).fileName()));
    file_->setToolTip(nativePath);
    counts_->setText(countsText());
    notes_->setText(plan_.notes().join(u'\n'));
    notes_->setWordWrap(true);
    // With no notes, the label is hidden instead of leaving an empty line.
    notes_->setVisible(!plan_.notes().isEmpty());

    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Rows of one height need not be measured one by one, which keeps a long file fast.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is one text line high plus 8 pixels of padding.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setResizeContentsPrecision(MeasuredRows);
    // This must run after the model and the measuring precision are set, or the columns are fitted
    // to nothing.
    fitColumns();

    const bool anyRefused = plan_.hasRefused();
    // With no refused rows, the filter box is disabled and the warning row is hidden.
    onlyRefused_->setEnabled(anyRefused);
    // Each toggle resets the model to either the refused rows or every row.
    connect(onlyRefused_, &QCheckBox::toggled, model_, &ImportRowsModel::setOnlyRefused);
    refused_->setWordWrap(true);
    refused_->setVisible(anyRefused);
    auto* refusedIcon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    refusedIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    refusedIcon->setVisible(anyRefused);

    apply_->setDefault(true);
    // A plan that changes nothing cannot be applied; apply checks this again.
    apply_->setEnabled(plan_.changesAnything());
    connect(apply_, &QPushButton::clicked, this, &ImportPreviewDialog::apply);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(counts_);
    layout->addWidget(notes_);
    layout->addWidget(table_, 1);
    layout->addWidget(onlyRefused_);
    auto* refusedRow = new QHBoxLayout;
    // Aligned to the top, so that the icon stays beside the first line of a wrapped warning.
    refusedRow->addWidget(refusedIcon, 0, Qt::AlignTop);
    refusedRow->addWidget(refused_, 1);
    layout->addLayout(refusedRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    // The size is capped at nine tenths of the available screen, per side: a 1024×600 screen keeps
    // 820×520, while an 800×500 screen gives 720×450. A dialog without a parent uses the primary
    // screen.
    QSize size(820, 520);
    if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

ImportPreviewDialog::~ImportPreviewDialog()
{
    // The model reads the plan, which goes before the dialog's base does; hiding the table then
    // would still ask the model for its headers.
    table_->setModel(nullptr);
    // The model is deleted here, not by its QObject parent, because the parent's cleanup would run
    // after plan_ is already destroyed.
    delete model_;
}

QString ImportPreviewDialog::title(ImportPlan::Kind kind)
{
    switch (kind) {
    case ImportPlan::Kind::Groups:
        return tr("Import Groups");
    case ImportPlan::Kind::Dump:
        return tr("Import Database");
    case ImportPlan::Kind::Pagers:
        // Pagers, and any value outside the listed cases, reach the final return.
        break;
    }
    return tr("Import Pagers");
}

QString ImportPreviewDialog::countsText() const
{
    using Action = ImportRow::Action;
    // Only the text for a dump has a removed count.
    if (plan_.kind() == ImportPlan::Kind::Dump)
        return tr("%1 new, %2 changed, %3 unchanged, %4 removed, %5 refused")
            .arg(plan_.count(Action::New))
            .arg(plan_.count(Action::Changed))
            .arg(plan_.count(Action::Unchanged))
            .arg(plan_.count(Action::Removed))
            .arg(plan_.count(Action::Refused));
    return tr("%1 new, %2 changed, %3 unchanged, %4 refused")
        .arg(plan_.count(Action::New))
        .arg(plan_.count(Action::Changed))
        .arg(plan_.count(Action::Unchanged))
        .arg(plan_.count(Action::Refused));
}

void ImportPreviewDialog::fitColumns()
{
    table_->resizeColumnsToContents();
    QHeaderView* header = table_->horizontalHeader();
    // The last column stretches, so it is skipped; any other column is capped, so 350 pixels
    // becomes 280.
    for (int column = 0; column + 1 < model_->columnCount(); ++column)
        if (header->sectionSize(column) > WidestCell)
            header->resizeSection(column, WidestCell);
}

void ImportPreviewDialog::apply()
{
    // Does nothing, and keeps the dialog open, when the plan changes nothing.
    if (!plan_.changesAnything())
        return;
    plan_.apply(database_);
    accept();
}

bool ImportPreviewDialog::chooseAndImport(QWidget* parent, Database& database)
{
    FileDialog::Request request;
    request.mode = FileDialog::Mode::OpenExisting;
    // The caption is always Import Pagers, although the filters also offer database dumps.
    request.caption = title(ImportPlan::Kind::Pagers);
    request.filters = {tr("Spreadsheet (*.csv *.tsv *.txt)"), tr("Database dump (*.json)"),
                       tr("All (*)")};
    const QString path = FileDialog::getFileName(parent, request);
    // An empty path means that no file was chosen, so there is no preview and nothing to refresh.
    if (path.isEmpty())
        return false;
    ImportPlan plan = ImportPlan::read(path, database);
    if (!plan.isValid()) {
        // The plan's own error text goes on the line below the path.
        MessageBox::warning(parent, tr("The file %1 cannot be imported.\n%2")
                                        .arg(QDir::toNativeSeparators(path), plan.error()));
        return false;
    }
    // The dialog takes the plan over; the model reads that copy, not the local one.
    ImportPreviewDialog dialog(std::move(plan), path, database, parent);
    ModalRunner::run(dialog);
    return true;
}
