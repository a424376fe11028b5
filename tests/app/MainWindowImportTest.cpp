// File ▸ Import Pagers from the main window: who has it, what a file that cannot be imported
// gives, and what shows the database after Apply.
#include "../support/FileBytes.h"
#include "../support/SiteBuilder.h"
#include "Database.h"
#include "FileDialog.h"
#include "ImportPreviewDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "ReportWindow.h"
#include "SortableList.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        ASSERT_TRUE(folder.isValid());
        SiteBuilder(database).pager(12, 1012, "Bar", PagerRecord::Numeric);
        database.clearModified();
        window = std::make_unique<MainWindow>(database);
        window->show();
    }
    void TearDown() override { QSettings().clear(); }

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        filebytes::writeAll(path, bytes);
        return path;
    }
    bool fileMenuHasImport() const
    {
        const QMenu* file = window->menuBar()->actions().value(0)->menu();
        for (const QAction* item : file->actions())
            if (item->data().toInt() == ImportPagersCommand)
                return item->isVisible();
        return false;
    }
    // Runs the command on a file, with the preview (if one opens) handed to drive.
    void import(const QString& path, const std::function<void(ImportPreviewDialog&)>& drive)
    {
        FileDialog::setNextFileName(path);
        ModalRunner::setDriver([&](QDialog& dialog) {
            ++previews;
            drive(dynamic_cast<ImportPreviewDialog&>(dialog));
        });
        window->runCommand(ImportPagersCommand);
    }

    QTemporaryDir folder;
    Database database;
    std::unique_ptr<MainWindow> window;
    int previews = 0;
};

TEST_F(MainWindowImportTest, OnlyAdministratorAndMaintenanceLevelsHaveIt)
{
    struct Level {
        const char* name;
        const char* password; // nullptr: as the window opens
        bool has;
    };
    const Level levels[] = {
        {"operator", nullptr, false}, {"administrator", "", true}, {"maintenance", "482915", true}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        window->logout();
        if (level.password)
            window->login(QString::fromLatin1(level.password));
        EXPECT_EQ(fileMenuHasImport(), level.has);
        FileDialog::resetScript();
        window->runCommand(ImportPagersCommand); // the chooser is cancelled
        ASSERT_EQ(FileDialog::requests().size(), level.has ? 1 : 0);
        if (level.has) {
            const FileDialog::Request& asked = FileDialog::requests().first();
            EXPECT_EQ(asked.mode, FileDialog::Mode::OpenExisting);
            EXPECT_EQ(asked.filters, (QStringList{QStringLiteral("Spreadsheet (*.csv *.tsv *.txt)"),
                                                  QStringLiteral("Database dump (*.json)"),
                                                  QStringLiteral("All (*)")}));
        }
    }
    EXPECT_TRUE(MessageBox::shown().isEmpty());
}

TEST_F(MainWindowImportTest, AFileThatCannotBeImportedIsToldAndOpensNoPreview)
{
    window->login(QString());
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.csv", QByteArray()},
        {"picture.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        MessageBox::resetScript();
        const QString path = write(name, bytes);
        import(path, [](ImportPreviewDialog&){});
        EXPECT_EQ(previews, 0);
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown().first().icon, MessageBox::Icon::Warning);
        const QString text = MessageBox::shown().first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 cannot be imported.\n").arg(path)))
            << text.toStdString();
        // The reason follows.
        EXPECT_GT(text.size(), text.indexOf(u'\n') + 1) << text.toStdString();
    }
    EXPECT_FALSE(database.isModified());
}

TEST_F(MainWindowImportTest, AfterApplyTheRecipientListAndAnOpenReportShowTheNewPager)
{
    window->login(QString());
    window->runCommand(ViewPagersCommand);
    ReportWindow* report = window->openReport(ViewPagersCommand);
    ASSERT_NE(report, nullptr);
    const QString path = write("new.csv", "Name,Cap Code,Local ID\nPatio,1030,30\n");
    import(path, [](ImportPreviewDialog& preview) {
        QTest::mouseClick(preview.applyButton(), Qt::LeftButton);
});
EXPECT_EQ(previews, 1);
EXPECT_TRUE(database.isModified());
EXPECT_EQ(window->recipientList()->rowValues(), (QList<qint64>{12, 30}));
EXPECT_EQ(report->list()->topLevelItemCount(), 2);
EXPECT_EQ(window->openedWindows().count(ImportPagersCommand), 1);
} // namespace

} // namespace
