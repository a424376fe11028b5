#pragma once

#include "ImageDiff.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// "Compare Before Download": what a download would change in the unit, listed before anything
// is sent, with where the unit's configuration was kept. Download (accept) goes on, Cancel
// (reject, also Esc and the default) sends nothing.
class DownloadCompareDialog : public QDialog {
    Q_OBJECT
public:
    // backupPath: where the unit's configuration was kept; empty when it could not be, and
    // backupError then says why.
    DownloadCompareDialog(const std::vector<ImageDifference>& differences,
                          const QString& backupPath, const QString& backupError,
                          QWidget* parent = nullptr);

    QLabel* countLabel() const { return count_; }
    QListWidget* differenceList() const { return list_; }
    QLabel* backupLabel() const { return backup_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLabel* count_;
    QListWidget* list_;
    QLabel* backup_;
    QPushButton* download_;
    QPushButton* cancel_;
};
