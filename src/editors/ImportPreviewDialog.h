#pragma once

#include "ImportPlan.h"

#include <QDialog>

class Database;
class ImportRowsModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// Shows what importing a file would do before anything is written: how many rows are new,
// changed, unchanged or refused, the plan's remarks, and every row with its changes or problems.
// Apply writes the rows that were not refused in one step; Cancel leaves the database alone.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(ImportPlan plan, const QString& path, Database& database,
                        QWidget* parent = nullptr);
    ~ImportPreviewDialog() override;

    // File ▸ Import Pagers: asks for a file, tells why it cannot be imported or shows its
    // preview. True when the preview was shown, so that what shows the database is refreshed.
    static bool chooseAndImport(QWidget* parent, Database& database);
    static QString title(ImportPlan::Kind kind);

    const ImportPlan& plan() const { return plan_; }
    ImportRowsModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QLabel* fileLabel() const { return file_; }
    QLabel* countsLabel() const { return counts_; }
    QLabel* notesLabel() const { return notes_; }
    QLabel* refusedLabel() const { return refused_; }
    QCheckBox* onlyRefusedBox() const { return onlyRefused_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

public slots:
    // Writes the plan into the database and closes with Accepted.
    void apply();

private:
    QString countsText() const;
    void fitColumns();

    ImportPlan plan_;
    Database& database_;
    ImportRowsModel* model_;
    QLabel* file_;
    QLabel* counts_;
    QLabel* notes_;
    QTableView* table_;
    QCheckBox* onlyRefused_;
    QLabel* refused_;
    QPushButton* apply_;
    QPushButton* cancel_;
};
