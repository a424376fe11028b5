/*
 * Shows the result of comparing the unit's configuration with the open database before a download,
 * and asks whether to go on. The constructor does all the work in one pass. It fills the count
 * line and the difference list, or says nothing differs and hides the list. It reports where the
 * unit's configuration was kept, or why it could not be. It builds Download and Cancel so that
 * Enter and Esc both land on Cancel. The accessors hand out the child widgets.
 */
#include "DownloadCompareDialog.h"

#include "WindowPlacement.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DownloadCompareDialog::DownloadCompareDialog(const std::vector<ImageDifference>& differences,
                                             const QString& backupPath, const QString& backupError,
                                             QWidget* parent)
    : QDialog(parent)
    , count_(new QLabel(this))
    , list_(new QListWidget(this))
    , backup_(new QLabel(this))
{
    setWindowTitle(tr("Compare Before Download"));
    // With no differences the list is hidden, and the dialog starts shorter (160 instead of 380
    // high, see below).
    if (differences.empty()) {
        count_->setText(tr("The unit already holds this configuration: nothing differs."));
        list_->hide();
    } else {
        // The count is the number of differences, and each one becomes a single list line from
        // ImageDifference::line().
        count_->setText(tr("Differences between the unit and this database (unit -> database): "
                           "%1")
                            .arg(differences.size()));
        for (const ImageDifference& difference : differences)
            list_->addItem(difference.line());
    }
    count_->setWordWrap(true);
    backup_->setWordWrap(true);
    // The path is the user's to copy for File Open later.
    backup_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty backupPath selects the error text. Otherwise the path is shown with the platform's
    // separators, so it matches what a file dialog shows.
    backup_->setText(backupPath.isEmpty()
                         ? tr("The unit's configuration could not be kept: %1").arg(backupError)
                         : tr("The unit's configuration was kept in %1")
                               .arg(QDir::toNativeSeparators(backupPath)));

    auto* buttons = new QDialogButtonBox(this);
    download_ = buttons->addButton(tr("&Download"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    // Enter must not overwrite the unit by accident.
    download_->setAutoDefault(false);
    // Cancel is made the default button and takes the focus below. A stray Enter, or Esc through
    // the reject role, therefore sends nothing.
    cancel_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(list_, 1);
    layout->addWidget(backup_);
    layout->addWidget(buttons);
    resize(560, differences.empty() ? 160 : 380);
    // Runs after the resize so that a translated title still fits if it is wider than the 560
    // pixels set above.
    WindowPlacement::widenForTitle(*this);
    cancel_->setFocus();
}
