// File > Download To Tavolux with "Compare Before Download": the unit's configuration is fetched,
// kept beside the database and compared before anything is sent, against the simulated unit.
#include "../support/FileBytes.h"
#include "../support/SimulatedUnit.h"
#include "../support/SiteBuilder.h"
#include "CommandTable.h"
#include "DatabaseCommands.h"
#include "DownloadCompareDialog.h"
#include "FileDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "SettingsStore.h"
#include "UnitBackup.h"
#include "UnitSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using filebytes::readAll;
using filebytes::writeAll;

// What the compare dialog showed, and the answer the test gave it.
struct DialogSeen {
    // Set only when the driver is handed a DownloadCompareDialog, so the tests that expect no
    // compare at all check that it stayed false.
    bool shown = false;
    // The count label as shown; with the three differences SetUp plants it ends in ": 3".
    QString count;
    // The difference list's item texts, in the order the list holds them.
    QStringList lines;
    // The backup label: it names the backup file written, or starts with the could-not-be-kept
    // message when that write failed.
    QString backup;
};

class DownloadCompareTest : public ::testing::Test {
protected:
    // Builds two configurations that differ in exactly three places: pager 12's cap code (1234
    // against 1240), group 300's rotary flag, and answerRings.
    void SetUp() override
    {
        // Cleared before and after each test so that the COM port and the Compare Before Download
        // option start from their defaults; the option-off test shows the default is on.
        QSettings().clear();
        // The console has pager 12 on cap code 1234; the unit still has 1240 and a rotary group.
        SiteBuilder(database_)
            .pager(12, 1234, "Bar 4", PagerRecord::AlphaNumeric)
            .group(300, "Floor", {12});
        // A separate database whose image the simulated unit serves through --image; the console's
        // database_ is never touched by it.
        Database unit;
        SiteBuilder(unit.image())
            .pager(12, 1240, nullptr, PagerRecord::AlphaNumeric)
            .group(300, nullptr, {12}, true);
        // A value the console would repair: the backup must keep it as the unit has it.
        unit.image().settings().setValue(UnitSettings::answerRings, 12);
        // The unit's file lives in unitFolder_, away from the site's folder, so it is never
        // counted among the site's backups.
        ASSERT_TRUE(unit.writeDatabaseFile(unitImageFile()));
        // Skips the file's first byte and keeps only the checksummed part, the bytes later
        // compared with the backup and with what the unit is sent.
        unitBytes_ = readAll(unitImageFile()).mid(1, ConfigurationImage::ChecksummedBytes);
    }
    void TearDown() override { QSettings().clear(); }

    // site.dat is never written here; it is the path the backups are named after and placed
    // beside.
    QString site() const { return sites_.filePath(QStringLiteral("site.dat")); }
    QString unitImageFile() const { return unitFolder_.filePath(QStringLiteral("unit.dat")); }

    // Online to the unit as the administrator, with site.dat as the current database.
    std::unique_ptr<MainWindow> online(const SimulatedUnit& unit)
    {
        // Set before the window is built, because the session opens its port from the saved
        // settings as the window is built.
        SettingsStore::setText(SettingsStore::ComPort, unit.path());
        auto window = std::make_unique<MainWindow>(database_);
        window->databaseCommands().setCurrentPath(site());
        window->show();
        // A short answer timeout keeps the silent-unit test quick; the connect and disconnect
        // waits are never longer than it.
        window->session().setAnswerTimeout(500);
        window->login(QString());
        window->runCommand(ConnectCommand);
        // EXPECT rather than ASSERT: the gtest ASSERT macros can only be used in functions
        // returning void, and this helper returns the window.
        EXPECT_TRUE(window->session().isOnline());
        return window;
    }

    // Answers the compare dialog with its Download (or Cancel) button.
    void answerCompare(bool download)
    {
        // The driver takes the user's place at the modal dialog: it checks that the dialog is the
        // compare dialog, records what it shows, then presses one button.
        ModalRunner::setDriver([this, download](QDialog& dialog) {
            auto* compare = qobject_cast<DownloadCompareDialog*>(&dialog);
            ASSERT_NE(compare, nullptr);
            seen_.shown = true;
            seen_.count = compare->countLabel()->text();
            for (int i = 0; i < compare->differenceList()->count(); ++i)
                seen_.lines << compare->differenceList()->item(i)->text();
            seen_.backup = compare->backupLabel()->text();
            QTest::mouseClick(download ? compare->downloadButton() : compare->cancelButton(),
                              Qt::LeftButton);
        });
    }

    // Decodes the hex bytes of the last "image" event; it is empty when nothing was sent, so a
    // caller's size check fails instead of indexing a missing event.
    static QByteArray sentImage(const SimulatedUnit& unit)
    {
        const QList<QJsonObject> images = unit.events(QStringLiteral("image"));
        return images.isEmpty()
                   ? QByteArray()
                   : QByteArray::fromHex(
                         images.last().value(QStringLiteral("bytes")).toString().toLatin1());
    }

    QTemporaryDir sites_;
    QTemporaryDir unitFolder_;
    Database database_;
    QByteArray unitBytes_;
    DialogSeen seen_;
};

} // namespace

TEST_F(DownloadCompareTest, TheUnitsConfigurationIsKeptAndComparedAndCancelSendsNothing)
{
    // The simulated unit starts with unit.dat as its configuration.
    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile()});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    answerCompare(false);
    window->runCommand(DownloadCommand);

    // One upload is the fetch of the unit's configuration before the dialog; no image event means
    // Cancel sent nothing to the unit.
    EXPECT_EQ(unit.events(QStringLiteral("upload")).size(), 1);
    EXPECT_TRUE(unit.events(QStringLiteral("image")).isEmpty());
    EXPECT_TRUE(window->session().isOnline());
    // The console's own configuration is untouched by the unit's.
    EXPECT_EQ(database_.image().pager(*database_.image().findPager(12)).capcode(), 1234u);

    const QStringList backups = UnitBackup::backups(site());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(QFileInfo(backups[0]).fileName().startsWith(QStringLiteral("site.dat.unit-")));
    const QByteArray kept = readAll(backups[0]);
    // The backup is a whole database file, FileSize bytes, whose checksummed part is the unit's
    // bytes unchanged, answerRings still 12.
    ASSERT_EQ(kept.size(), Database::FileSize);
    EXPECT_EQ(kept[0], 5);
    EXPECT_EQ(kept.mid(1, ConfigurationImage::ChecksummedBytes), unitBytes_);

    ASSERT_TRUE(seen_.shown);
    // Each line reads unit value -> console value; the setting line shows 2 on the console side
    // because the console's value differs from the unit's 12.
    EXPECT_EQ(seen_.lines, (QStringList{R"(pager 12 "Bar 4": cap code 1240 -> 1234)",
                                        R"(group 300 "Floor": rotary on -> off)",
                                        R"(setting answerRings: 12 -> 2)"}));
    EXPECT_TRUE(seen_.count.endsWith(QStringLiteral(": 3"))) << seen_.count.toStdString();
    EXPECT_TRUE(seen_.backup.contains(QFileInfo(backups[0]).fileName()))
        << seen_.backup.toStdString();
}

TEST_F(DownloadCompareTest, ABackupOpensAndDownloadsTheUnitsConfigurationBack)
{
    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile()});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    answerCompare(true);
    window->runCommand(DownloadCommand);
    // The console's configuration went to the unit.
    const QByteArray first = sentImage(unit);
    ASSERT_EQ(first.size(), ConfigurationImage::Size);
    EXPECT_EQ(first.left(ConfigurationImage::ChecksummedBytes),
              QByteArray(reinterpret_cast<const char*>(database_.image().bytes().data()),
                         ConfigurationImage::ChecksummedBytes));
    const QStringList backups = UnitBackup::backups(site());
    ASSERT_EQ(backups.size(), 1);

    // Undoing it: File Open the backup, and download it.
    FileDialog::setNextFileName(backups[0]);
    window->runCommand(OpenCommand);
    EXPECT_EQ(window->databaseCommands().currentPath(), backups[0]);
    // The opened backup brings back the unit's cap code 1240.
    EXPECT_EQ(database_.image().pager(*database_.image().findPager(12)).capcode(), 1240u);
    // Reset so that the second dialog's report is checked on its own.
    seen_ = {};
    answerCompare(true);
    window->runCommand(DownloadCommand);
    EXPECT_TRUE(seen_.shown);
    // Two images: the first download and the restoring one.
    EXPECT_EQ(unit.events(QStringLiteral("image")).size(), 2);
    const QByteArray restored = sentImage(unit);
    // What the unit had, but for the value the console repairs whatever file it opens.
    QByteArray expected = unitBytes_;
    // Opening the backup repaired answerRings from 12 to 2, so only that byte differs from what
    // the unit first held.
    expected[UnitSettings::answerRings.offset] = 2;
    EXPECT_EQ(restored.left(ConfigurationImage::ChecksummedBytes), expected);
}

TEST_F(DownloadCompareTest, OnlyTheNewestTenBackupsOfThatDatabaseAreKept)
{
    const QStringList old{QStringLiteral("site.dat.unit-20250101-000000.dat"),
                          QStringLiteral("site.dat.unit-20250101-000001.dat"),
                          QStringLiteral("site.dat.unit-20250101-000002.dat"),
                          QStringLiteral("site.dat.unit-20250102-000000.dat"),
                          QStringLiteral("site.dat.unit-20250103-000000.dat"),
                          QStringLiteral("site.dat.unit-20250104-000000.dat"),
                          QStringLiteral("site.dat.unit-20250105-000000.dat"),
                          QStringLiteral("site.dat.unit-20250106-000000.dat"),
                          QStringLiteral("site.dat.unit-20250107-000000.dat"),
                          QStringLiteral("site.dat.unit-20250108-000000.dat"),
                          QStringLiteral("site.dat.unit-20250109-000000.dat"),
                          QStringLiteral("site.dat.unit-20250110-000000.dat")};
    // Names a loose match would take: another database's backups, other endings, a link.
    const QStringList others{QStringLiteral("other.dat.unit-20200101-000000.dat"),
                             QStringLiteral("xsite.dat.unit-20200101-000000.dat"),
                             QStringLiteral("site.dat.unit-20200101-000000.dat.nam"),
                             QStringLiteral("site.dat.unit-2020010-000000.dat"),
                             QStringLiteral("site.dat.unit-20200101-000000.datx"),
                             QStringLiteral("notes.txt")};
    // The contents do not matter; only the names and the kind of file decide what is pruned.
    for (const QString& name : old + others)
        writeAll(sites_.filePath(name), "x");
    // A name that matches the pattern but is a symbolic link: it must be neither counted as a
    // backup nor removed.
    const QString link = sites_.filePath(QStringLiteral("site.dat.unit-20200101-000009.dat"));
    ASSERT_TRUE(QFile::link(sites_.filePath(QStringLiteral("notes.txt")), link));

    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile()});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    answerCompare(false);
    window->runCommand(DownloadCommand);

    const QStringList kept = UnitBackup::backups(site());
    // Twelve old backups plus the new one make thirteen; keeping ten removes the three whose names
    // sort first, old[0] to old[2].
    ASSERT_EQ(kept.size(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(QFileInfo::exists(sites_.filePath(old[i]))) << old[i].toStdString();
    for (int i = 3; i < old.size(); ++i)
        EXPECT_TRUE(QFileInfo::exists(sites_.filePath(old[i]))) << old[i].toStdString();
    // The last in the list is the backup just written, a whole database file.
    EXPECT_EQ(readAll(kept.last()).size(), Database::FileSize);
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(sites_.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(DownloadCompareTest, WithTheOptionOffTheDownloadGoesAtOnce)
{
    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile()});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    // The File menu's item turns it off, and shows it.
    QMenu* file = window->menuBar()->actions()[0]->menu();
    QAction* item = nullptr;
    for (QAction* action : file->actions())
        if (action->data().toInt() == CompareBeforeDownloadCommand)
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    // Triggering the item stores 0 over the default 1.
    EXPECT_EQ(SettingsStore::integer(SettingsStore::CompareBeforeDownload, 1), 0);
    // Emitting aboutToShow makes the menu refresh the check mark from the saved setting.
    emit file->aboutToShow();
    EXPECT_FALSE(item->isChecked());

    answerCompare(false);
    window->runCommand(DownloadCommand);
    EXPECT_FALSE(seen_.shown);
    // With the option off nothing is fetched first: no upload, no dialog, no backup, and the image
    // goes out at once.
    EXPECT_TRUE(unit.events(QStringLiteral("upload")).isEmpty());
    EXPECT_EQ(unit.events(QStringLiteral("image")).size(), 1);
    EXPECT_TRUE(UnitBackup::backups(site()).isEmpty());
}

TEST_F(DownloadCompareTest, AUnitSilentDuringTheCompareGetsNothingAndTheSessionGoesOffline)
{
    // The simulated unit is made to stop answering partway through; the test expects that to fall
    // during the fetch, before any dialog.
    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile(),
                        QStringLiteral("--silent-after"), QStringLiteral("3"),
                        QStringLiteral("--fault-type"), QStringLiteral("3")});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    answerCompare(true);
    window->runCommand(DownloadCommand);
    EXPECT_FALSE(seen_.shown);
    // A failed fetch takes the session offline, and no image or backup is left behind.
    EXPECT_FALSE(window->session().isOnline());
    EXPECT_TRUE(unit.events(QStringLiteral("image")).isEmpty());
    EXPECT_TRUE(UnitBackup::backups(site()).isEmpty());
    QStringList texts;
    for (const MessageBox::Shown& shown : MessageBox::shown())
        texts << shown.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("No response from unit.")))
        << texts.join(u'\n').toStdString();
}

TEST_F(DownloadCompareTest, ABackupThatCannotBeWrittenIsSaidAndTheDownloadMayGoOn)
{
    SimulatedUnit unit({QStringLiteral("--image"), unitImageFile()});
    ASSERT_TRUE(unit.started());
    auto window = online(unit);
    // A database in a folder that is gone: neither it nor the backup can be written.
    window->databaseCommands().setCurrentPath(sites_.filePath(QStringLiteral("gone/site.dat")));
    answerCompare(true);
    window->runCommand(DownloadCommand);
    ASSERT_TRUE(seen_.shown);
    EXPECT_TRUE(
        seen_.backup.startsWith(QStringLiteral("The unit's configuration could not be kept")))
        << seen_.backup.toStdString();
    // Even without a backup, pressing Download still sends the image.
    EXPECT_EQ(unit.events(QStringLiteral("image")).size(), 1);
}

TEST_F(DownloadCompareTest, TheDialogSaysWhenNothingDiffers)
{
    // Built directly with no differences, with no unit or window involved.
    DownloadCompareDialog same({}, site() + QStringLiteral(".unit-20260101-000000.dat"), {});
    same.show();
    EXPECT_TRUE(same.differenceList()->isHidden());
    EXPECT_EQ(same.countLabel()->text(),
              QStringLiteral("The unit already holds this configuration: nothing differs."));
    EXPECT_TRUE(same.downloadButton()->isEnabled());
    // Enter and Esc both leave the unit as it is.
    QTest::keyClick(&same, Qt::Key_Return);
    EXPECT_EQ(same.result(), QDialog::Rejected);
}
