/*
 * Drives the import preview dialog without its modal loop. A file written to a temporary folder is
 * read into an ImportPlan against an editor database holding Bar (12) and kitchen (9). The tests
 * then check the dialog's labels, row model, buttons and refused-only filter. Apply must write
 * only the accepted rows and mark the database modified, while Cancel must leave it byte
 * identical. The same dialog also previews a command-line dump, whose removed entries appear as
 * rows of their own.
 */
#include "ImportPreviewDialog.h"
#include "../support/CliRunner.h"
#include "../support/FileBytes.h"
#include "EditorFixture.h"
#include "ImportRowsModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of each kind, as a spreadsheet saves it: Bar as the database has it, Kitchen with a
// new name and cap code, Patio new, and a row whose cap code is no number.
const QByteArray MixedPagers = "Name,Cap Code,Local ID,Receiver Type\r\n"
                               "Bar,1012,12,Numeric\r\n"
                               "Kitchen,2009,9,Numeric\r\n"
                               "Patio,1030,30,Numeric\r\n"
                               "Broken,abc,31,Numeric\r\n";

// SetUp clears the modified flag, so later checks of isModified see only what the dialog did.
class ImportPreviewDialogTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Pager 9 is "kitchen" in lower case with cap code 1009, so the CSV row "Kitchen,2009"
        // counts as changed in both name and cap code.
        SiteBuilder(database)
            .pager(12, 1012, "Bar", PagerRecord::Numeric)
            .pager(9, 1009, "kitchen", PagerRecord::Numeric);
        database.clearModified();
    }

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        filebytes::writeAll(path, bytes);
        return path;
    }
    // The preview of a file, shown as the command shows it but without its modal loop.
    std::unique_ptr<ImportPreviewDialog> preview(const QByteArray& bytes,
                                                 const char* name = "pagers.csv")
    {
        const QString path = write(name, bytes);
        // A plan that fails to read is reported, but the dialog is still built, so that failure
        // appears beside the test's own checks.
        ImportPlan plan = ImportPlan::read(path, database);
        EXPECT_TRUE(plan.isValid()) << plan.error().toStdString();
        auto dialog = std::make_unique<ImportPreviewDialog>(std::move(plan), path, database);
        // The dialog is shown rather than exec'd, so the test can click it and read its widgets
        // while it stays open.
        showActive(*dialog);
        return dialog;
    }
    // Collects the display text of one column over every row of the model, in row order.
    static QStringList column(const ImportRowsModel& model, int column)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column).data().toString();
        return texts;
    }

    QTemporaryDir folder;
};

TEST_F(ImportPreviewDialogTest, TheMixedFileShowsItsCountsActionsAndRefusedRows)
{
    auto dialog = preview(MixedPagers);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Pagers"));
    EXPECT_EQ(dialog->fileLabel()->text(), QStringLiteral("File: pagers.csv"));
    // Bar is unchanged, Kitchen changed, Patio new and Broken refused.
    EXPECT_EQ(dialog->countsLabel()->text(),
              QStringLiteral("1 new, 1 changed, 1 unchanged, 1 refused"));
    const ImportRowsModel& model = *dialog->model();
    using Action = ImportRow::Action;
    EXPECT_EQ(column(model, ImportRowsModel::PlaceColumn),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")}));
    EXPECT_EQ(
        column(model, ImportRowsModel::ActionColumn),
        (QStringList{ImportPlan::actionText(Action::Unchanged),
                     ImportPlan::actionText(Action::Changed), ImportPlan::actionText(Action::New),
                     ImportPlan::actionText(Action::Refused)}));
    EXPECT_EQ(model.headerData(ImportRowsModel::FirstCellColumn, Qt::Horizontal).toString(),
              dialog->plan().columns().value(0));
    EXPECT_EQ(model.index(2, ImportRowsModel::FirstCellColumn).data().toString(),
              QStringLiteral("Patio"));
    // Only the refused row carries the warning sign.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(
            model.index(row, ImportRowsModel::ActionColumn).data(Qt::DecorationRole).isValid(),
            row == 3)
            << row;
    // Row 1 is Kitchen, and its details show both the old and the new cap code.
    const QString changes = model.index(1, model.detailsColumn()).data().toString();
    EXPECT_TRUE(changes.contains(QStringLiteral("1009"))) << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("2009"))) << changes.toStdString();
    // A problem is one line in the table and whole in its tooltip.
    const QModelIndex problem = model.index(3, model.detailsColumn());
    EXPECT_FALSE(problem.data().toString().isEmpty());
    EXPECT_FALSE(problem.data().toString().contains(u'\n'));
    EXPECT_EQ(problem.data(Qt::ToolTipRole).toString(),
              dialog->plan().rows().at(3).problems.join(u'\n'));
    EXPECT_TRUE(model.index(0, model.detailsColumn()).data().toString().isEmpty());

    EXPECT_TRUE(dialog->refusedLabel()->isVisible());
    EXPECT_TRUE(dialog->applyButton()->isEnabled());
    EXPECT_TRUE(dialog->applyButton()->isDefault());
    // On the box itself, not on the empty width of its row.
    QCheckBox* box = dialog->onlyRefusedBox();
    const QPoint onTheBox(6, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
    // After one click only the refused row remains, in the model itself as well as in the table's
    // model.
    EXPECT_EQ(column(model, ImportRowsModel::ActionColumn),
              QStringList{ImportPlan::actionText(Action::Refused)});
    EXPECT_EQ(dialog->table()->model()->rowCount(), 1);
    // A second click brings back all four rows.
    QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(ImportPreviewDialogTest, ApplyWritesTheAcceptedRowsAndMarksTheDatabaseModified)
{
    auto dialog = preview(MixedPagers);
    // Apply accepts and closes the dialog.
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(database.isModified());
    const ConfigurationImage& image = database.image();
    // Gives the cap code stored for a local ID, or nullopt when no pager slot holds that ID.
    const auto capcodeOf = [&](uint16_t localId) -> std::optional<uint32_t> {
        const ConfigurationImage::Slot slot = image.findPager(localId);
        return slot ? std::optional(image.pager(*slot).capcode()) : std::nullopt;
    };
    EXPECT_EQ(capcodeOf(12), 1012u);
    EXPECT_EQ(capcodeOf(9), 2009u);
    EXPECT_EQ(capcodeOf(30), 1030u);
    // Broken, local ID 31, was refused and left neither a pager nor a name.
    EXPECT_EQ(capcodeOf(31), std::nullopt);
    EXPECT_EQ(database.names().name(9), QStringLiteral("Kitchen"));
    EXPECT_EQ(database.names().name(30), QStringLiteral("Patio"));
    EXPECT_FALSE(database.names().contains(31));
}

TEST_F(ImportPreviewDialogTest, CancelLeavesTheDatabaseFilesByteIdentical)
{
    // The files are written before and after a cancelled preview and compared, names files
    // included.
    const QString before = folder.filePath(QStringLiteral("before.dat"));
    const QString after = folder.filePath(QStringLiteral("after.dat"));
    ASSERT_TRUE(database.writeDatabaseFile(before));
    ASSERT_TRUE(database.writeNamesFile(before));
    auto dialog = preview(MixedPagers);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(database.isModified());
    ASSERT_TRUE(database.writeDatabaseFile(after));
    ASSERT_TRUE(database.writeNamesFile(after));
    EXPECT_EQ(filebytes::readAll(after), filebytes::readAll(before));
    EXPECT_EQ(filebytes::readAll(Database::namesFilePath(after)),
              filebytes::readAll(Database::namesFilePath(before)));
}

// Files that leave nothing to apply or nothing refused, and the groups' own title.
TEST_F(ImportPreviewDialogTest, ApplyAndTheRefusedNoteFollowWhatTheFileHolds)
{
    struct Case {
        const char* what;
        QByteArray file;
        QString title;
        bool canApply;
        bool anyRefused;
    };
    // The cases use tab-, semicolon- and comma-separated files. The title follows the kind of
    // record the header describes.
    const Case cases[] = {
        {"as the database holds it",
         "Name\tCap Code\tLocal ID\tReceiver Type\nBar\t1012\t12\tNumeric\n",
         QStringLiteral("Import Pagers"), false, false},
        {"only a refused row", "Name;Cap Code;Local ID\nBroken;abc;31\n",
         QStringLiteral("Import Pagers"), false, true},
        {"a new group", "Name,Local ID,Rotary,Members\nFloor,200,No,12 9\n",
         QStringLiteral("Import Groups"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = preview(c.file);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->applyButton()->isEnabled(), c.canApply);
        EXPECT_EQ(dialog->refusedLabel()->isVisible(), c.anyRefused);
        EXPECT_EQ(dialog->onlyRefusedBox()->isEnabled(), c.anyRefused);
        // apply() is called directly even when its button is disabled, and the database must
        // change only when there was something to apply.
        dialog->apply();
        EXPECT_EQ(database.isModified(), c.canApply);
    }
}

// A dump as the command line prints it is a whole database: a pager added since is removed.
TEST_F(ImportPreviewDialogTest, ADumpNamesItsEntriesAndWhatItRemoves)
{
    const QString site = folder.filePath(QStringLiteral("site.dat"));
    ASSERT_TRUE(database.writeDatabaseFile(site));
    ASSERT_TRUE(database.writeNamesFile(site));
    // The dump is taken before Patio is added, so it lacks pager 30.
    const CliRun dump = runCli({QStringLiteral("dump"), site});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    SiteBuilder(database).pager(30, 1030, "Patio", PagerRecord::Numeric);

    auto dialog = preview(dump.out, "site.json");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Database"));
    const QString counts = dialog->countsLabel()->text();
    // The unchanged count depends on how many entries the dump holds, so only the start and end of
    // the text are checked.
    EXPECT_TRUE(counts.startsWith(QStringLiteral("0 new, 0 changed, ")) &&
                counts.endsWith(QStringLiteral(" unchanged, 1 removed, 0 refused")))
        << counts.toStdString();
    const ImportRowsModel& model = *dialog->model();
    // In a dump preview the place column is headed "Entry" and names an entry rather than a file
    // line.
    EXPECT_EQ(model.headerData(ImportRowsModel::PlaceColumn, Qt::Horizontal).toString(),
              QStringLiteral("Entry"));
    const QStringList actions = column(model, ImportRowsModel::ActionColumn);
    const auto removed = actions.indexOf(ImportPlan::actionText(ImportRow::Action::Removed));
    ASSERT_GE(removed, 0);
    EXPECT_EQ(model.index(int(removed), ImportRowsModel::PlaceColumn).data().toString(),
              QStringLiteral("Pager 30"));
    dialog->apply();
    // Applying the dump removes pager 30 from the image.
    EXPECT_FALSE(database.image().findPager(30));
}

} // namespace
