/*
 * Runs the command-line import end to end against a small site written to a temporary folder, then
 * checks exit codes, the per-row report on standard output, and the database and names files byte
 * for byte. Each test starts from the same site built in SetUp: pagers 12 and 14, group 300
 * holding 12, an alarm aimed at 12, a function key message and a changed setting. The tests check
 * four rules. An import writes only when every row is taken or --partial is given. A dry run never
 * writes. A dump imported back reproduces the files exactly. An edited dump with any refused entry
 * is not written at all.
 */
#include "../support/CliRunner.h"
#include "../support/FileBytes.h"
#include "../support/SiteBuilder.h"

#include "Database.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Cli;
using filebytes::readAll;
using filebytes::writeAll;

// Each test gets its own temporary folder. Every path lives inside it, including the command's
// config folder, so runs never share files or saved settings.
class ImportCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every path below is built from dir_, so the test stops here if the folder could not be
        // made.
        ASSERT_TRUE(dir_.isValid());
        Database database;
        // Pager 12 "Bar" with cap code 1012 is the row the CSV and dump tests later change. Group
        // 300 and the alarm both point at 12, so the dump carries references that an edit can
        // break.
        SiteBuilder(database)
            .pager(12, 1012, "Bar", PagerRecord::AlphaNumeric)
            .pager(14, 1014, "Cellar", PagerRecord::Voice)
            .group(300, "Floor", {12}, true);
        // Values that differ from the defaults, in an alarm, a function key and the settings, make
        // the dump carry more than pagers and groups. answerRings 7 is the value the edited-dump
        // test changes to 3.
        database.image().alarm(1).setFirstTarget(12);
        database.image().functionKey(5).setMessage(QStringLiteral("Del F2 text"));
        database.image().settings().setValue(UnitSettings::answerRings, 7);
        // Both writes take the database path. siteFiles reads the names file back from the same
        // path plus ".nam".
        ASSERT_TRUE(database.writeDatabaseFile(file("site.dat")));
        ASSERT_TRUE(database.writeNamesFile(file("site.dat")));
    }

    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // The config folder sits under dir_, so saved settings from one test or from the user never
    // reach another run.
    CliRun cli(const QStringList& arguments) const
    {
        return runCli(arguments, {.configFolder = dir_.filePath(QStringLiteral("config"))});
    }
    // The database and its names file, to see that a command left them alone.
    QByteArray siteFiles() const
    {
        // Used only to compare the two files before and after a command, to show that it wrote
        // nothing.
        return readAll(file("site.dat")) + readAll(file("site.dat.nam"));
    }

    QTemporaryDir dir_;
};

const QByteArray Pagers = "Name,Cap Code,Local ID,Receiver Type\n"
                          "Door,2000,20,Coaster\n"
                          "Bar,1013,12,Alpha Numeric\n"
                          "Bad,7,21,Beeper\n";

TEST_F(ImportCommandTest, WritesOnlyWhenEveryRowIsTakenOrPartialIsGiven)
{
    writeAll(file("pagers.csv"), Pagers);
    const QByteArray before = siteFiles();

    // The empty entry stands for "no extra flag", since *dryRun is then false. Both the dry run
    // and the plain run must refuse, print the same report and leave the files untouched, because
    // one row is refused and --partial is absent.
    for (const char* dryRun : {"--dry-run", ""}) {
        SCOPED_TRACE(dryRun);
        QStringList arguments{QStringLiteral("import"), file("site.dat"), file("pagers.csv")};
        if (*dryRun)
            arguments << QString::fromLatin1(dryRun);
        const CliRun run = cli(arguments);
        // The exit code is the same with or without --dry-run.
        EXPECT_EQ(run.exitCode, ImportRefused) << run.err.constData();
        EXPECT_TRUE(run.out.contains("line 2: Pager 20 \"Door\": new")) << run.out.constData();
        EXPECT_TRUE(run.out.contains("line 3: Pager 12 \"Bar\": changed; Cap Code: 1012 → 1013"));
        EXPECT_TRUE(
            run.out.contains("line 4: Pager 21 \"Bad\": refused; Please enter a valid Cap Code"));
        // Pager 14 is absent from the file, yet it is not counted as removed.
        EXPECT_TRUE(run.out.contains("1 new, 1 changed, 0 unchanged, 0 removed, 1 refused"));
        EXPECT_EQ(siteFiles(), before);
    }

    // With --partial the two good rows are written, yet the exit code still reports the refusal.
    const CliRun partial = cli({QStringLiteral("import"), file("site.dat"), file("pagers.csv"),
                                QStringLiteral("--partial")});
    EXPECT_EQ(partial.exitCode, ImportRefused) << partial.err.constData();
    Database after;
    // Reading back from disk, rather than trusting the report, shows that the write happened.
    ASSERT_TRUE(after.readDatabaseFile(file("site.dat"), Database::ReadPurpose::Inspect).opened());
    after.readNamesFile(file("site.dat"), Database::ReadPurpose::Inspect);
    // Door is present under local ID 20 and Bar's cap code is now 1013. The refused local ID 21
    // was never added.
    EXPECT_EQ(after.names().name(20), QStringLiteral("Door"));
    EXPECT_EQ(after.image().pager(*after.image().findPager(12)).capcode(), 1013u);
    EXPECT_FALSE(after.image().findPager(21).has_value());

    // Once every row is taken: exit 0, and a second run finds nothing to change.
    writeAll(file("good.csv"), "Nombre;ID local;Código CAP\nHall;22;3000\n");
    // The file is semicolon-separated, with Spanish headers in a different column order, and is
    // still accepted in full.
    EXPECT_EQ(cli({QStringLiteral("import"), file("site.dat"), file("good.csv")}).exitCode,
              Success);
    const QByteArray imported = siteFiles();
    // A second identical import must report the row as unchanged and leave the files byte for byte
    // as the first import wrote them.
    const CliRun again = cli({QStringLiteral("import"), file("site.dat"), file("good.csv")});
    EXPECT_EQ(again.exitCode, Success);
    EXPECT_TRUE(again.out.contains("unchanged")) << again.out.constData();
    EXPECT_EQ(siteFiles(), imported);
}

TEST_F(ImportCommandTest, MakesAMissingDatabaseAndRefusesToWriteOverItsOwnInput)
{
    // new.dat does not exist yet, so the import creates it from a single pager row.
    writeAll(file("pagers.csv"), "Name,Cap Code,Local ID\nDoor,2000,20\n");
    const CliRun made = cli({QStringLiteral("import"), file("new.dat"), file("pagers.csv")});
    EXPECT_EQ(made.exitCode, Success) << made.err.constData();
    EXPECT_TRUE(made.out.contains("does not exist: the import makes a new database"));
    // The created file reads back as a whole database holding exactly the one imported pager.
    Database fresh;
    ASSERT_EQ(fresh.readDatabaseFile(file("new.dat"), Database::ReadPurpose::Inspect).status,
              DatabaseReadResult::Read);
    EXPECT_EQ(fresh.image().countPagers(), 1);

    const QByteArray before = siteFiles();
    // Naming the database itself, or its names file, as the input is a usage error, and nothing is
    // written.
    for (const QString& input : {file("site.dat"), file("site.dat.nam")}) {
        const CliRun run = cli({QStringLiteral("import"), file("site.dat"), input});
        EXPECT_EQ(run.exitCode, UsageError) << run.err.constData();
        EXPECT_EQ(siteFiles(), before);
    }
    // Without an input file the command is a usage error.
    const CliRun usage = cli({QStringLiteral("import"), file("site.dat")});
    EXPECT_EQ(usage.exitCode, UsageError);
    const CliRun binary = [&] {
        // The bytes 0x00 0x01 0x02 under a .csv name are refused as a file problem, with an error
        // that mentions binary content.
        writeAll(file("binary.csv"), QByteArray("\x00\x01\x02", 3));
        return cli({QStringLiteral("import"), file("site.dat"), file("binary.csv")});
    }();
    EXPECT_EQ(binary.exitCode, FileProblem);
    EXPECT_TRUE(binary.err.contains("binary")) << binary.err.constData();
    EXPECT_EQ(siteFiles(), before);
    // A dry run only reads: a read-only database will do and stays as it was.
    QFile::setPermissions(file("site.dat"), QFileDevice::ReadOwner);
    writeAll(file("good.csv"), "Name,Local ID,Cap Code\nHall,22,3000\n");
    // Hall with local ID 22 would be a new pager, so this dry run has a change to report, not one
    // that finds nothing to do.
    EXPECT_EQ(cli({QStringLiteral("import"), file("site.dat"), file("good.csv"),
                   QStringLiteral("--dry-run")})
                  .exitCode,
              Success);
    EXPECT_EQ(siteFiles(), before);
}

TEST_F(ImportCommandTest, ADumpComesBackByteForByte)
{
    // dump prints the whole database on standard output. Saved as dump.json, it becomes the import
    // input.
    const CliRun dump = cli({QStringLiteral("dump"), file("site.dat")});
    ASSERT_EQ(dump.exitCode, Success);
    writeAll(file("dump.json"), dump.out);
    const QByteArray original = siteFiles();

    // Into the database it came from: nothing to change, nothing written.
    const CliRun same = cli({QStringLiteral("import"), file("site.dat"), file("dump.json")});
    // Importing the dump into the database it came from finds 0 new and 0 changed and writes
    // nothing.
    EXPECT_EQ(same.exitCode, Success) << same.err.constData();
    EXPECT_TRUE(same.out.contains("0 new, 0 changed")) << same.out.constData();
    EXPECT_EQ(siteFiles(), original);

    // Into the same database changed since: back to what it was.
    writeAll(file("changes.csv"),
             "Name,Cap Code,Local ID,Receiver Type\nBar 2,1013,12,Coaster\nDoor,2000,20,\n");
    // This renames Bar to "Bar 2", changes its cap code and receiver type, and adds Door with an
    // empty receiver type. Every row is taken, so the files change.
    ASSERT_EQ(cli({QStringLiteral("import"), file("site.dat"), file("changes.csv")}).exitCode,
              Success);
    ASSERT_NE(siteFiles(), original);
    // A dump is taken as a whole database, so importing it also removes pager 20, which the dump
    // does not hold.
    const CliRun restored = cli({QStringLiteral("import"), file("site.dat"), file("dump.json")});
    EXPECT_EQ(restored.exitCode, Success) << restored.err.constData() << restored.out.constData();
    EXPECT_TRUE(restored.out.contains("Pager 20 \"Door\": removed")) << restored.out.constData();
    EXPECT_EQ(siteFiles(), original);

    // Into a new database: the same bytes as well.
    EXPECT_EQ(cli({QStringLiteral("import"), file("copy.dat"), file("dump.json")}).exitCode,
              Success);
    // The dump, imported into a missing copy.dat, yields both files identical to the originals,
    // the names file included.
    EXPECT_EQ(readAll(file("copy.dat")), readAll(file("site.dat")));
    EXPECT_EQ(readAll(file("copy.dat.nam")), readAll(file("site.dat.nam")));
}

TEST_F(ImportCommandTest, AnEditedDumpIsCheckedAndTakenWhole)
{
    // The dump is parsed once. Each case edits a fresh copy, so one case cannot affect the next.
    const QJsonObject dump =
        QJsonDocument::fromJson(cli({QStringLiteral("dump"), file("site.dat")}).out).object();
    // --partial is given here on purpose. The refusal checks below show that an edited dump with
    // any refused entry is still not written at all.
    auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject copy = dump;
        edit(copy);
        writeAll(file("edited.json"), QJsonDocument(copy).toJson());
        return cli({QStringLiteral("import"), file("site.dat"), file("edited.json"),
                    QStringLiteral("--partial")});
    };
    // This sets one key on the first entry of the pagers array, which the checks treat as Bar,
    // local ID 12. QJsonObject and QJsonArray are values, so each level must be written back into
    // its parent.
    auto editPager = [](QJsonObject& root, const QString& key, const QJsonValue& value) {
        QJsonArray pagers = root.value(QStringLiteral("pagers")).toArray();
        QJsonObject bar = pagers[0].toObject();
        bar.insert(key, value);
        pagers[0] = bar;
        root.insert(QStringLiteral("pagers"), pagers);
    };
    const QByteArray before = siteFiles();

    // Each case gives the edit to make and a fragment the refusal report must contain.
    const struct {
        const char* what;
        std::function<void(QJsonObject&)> edit;
        const char* line;
    } refusals[] = {
        {"capcode out of range",
         [&](QJsonObject& d) { editPager(d, QStringLiteral("capcode"), 7); },
         "Please enter a valid Cap Code"},
        {"capcode and capWord both changed, apart",
         [&](QJsonObject& d) {
             // capcode and capWord are both present in the dump. Setting them to values that no
             // longer agree is refused as a disagreement.
             editPager(d, QStringLiteral("capcode"), 2000);
             editPager(d, QStringLiteral("capWord"), 5);
         },
         "disagree"},
        {"name too long",
         [&](QJsonObject& d) { editPager(d, QStringLiteral("name"), QString(40, u'x')); },
         "no more than 32"},
        {"alarm target that is no one",
         [&](QJsonObject& d) {
             // The alarm at index 2 gets the first target 4321, a local ID that no pager or group
             // in the site has.
             QJsonArray alarms = d.value(QStringLiteral("alarms")).toArray();
             QJsonObject alarm = alarms[2].toObject();
             alarm.insert(QStringLiteral("firstTarget"), 4321);
             alarms[2] = alarm;
             d.insert(QStringLiteral("alarms"), alarms);
         },
         "no pager or group has local ID 4321"},
        {"setting too wide",
         [&](QJsonObject& d) {
             // answerRings is set to 300, which the report names as not a value of that setting.
             QJsonObject settings = d.value(QStringLiteral("settings")).toObject();
             settings.insert(QStringLiteral("answerRings"), 300);
             d.insert(QStringLiteral("settings"), settings);
         },
         "answerRings: 300 is not a value"},
    };
    // Every refused edit must exit with ImportRefused, name its reason, and leave the files byte
    // for byte as before, even with --partial.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        const CliRun run = edited(c.edit);
        EXPECT_EQ(run.exitCode, ImportRefused) << run.out.constData() << run.err.constData();
        EXPECT_TRUE(run.out.contains(c.line)) << run.out.constData();
        EXPECT_EQ(siteFiles(), before);
    }

    // One accepted edit touches three places. Bar's cap code goes to 2000, answerRings goes from 7
    // to 3, and an empty groups array removes group 300.
    const CliRun taken = edited([&](QJsonObject& d) {
        editPager(d, QStringLiteral("capcode"), 2000);
        QJsonObject settings = d.value(QStringLiteral("settings")).toObject();
        settings.insert(QStringLiteral("answerRings"), 3);
        d.insert(QStringLiteral("settings"), settings);
        d.insert(QStringLiteral("groups"), QJsonArray());
    });
    EXPECT_EQ(taken.exitCode, Success) << taken.out.constData() << taken.err.constData();
    // Report keys follow the dump's JSON names, capcode here, rather than the CSV header "Cap
    // Code".
    EXPECT_TRUE(taken.out.contains("Pager 12 \"Bar\": changed; capcode: 1012 → 2000"))
        << taken.out.constData();
    EXPECT_TRUE(taken.out.contains("Group 300 \"Floor\": removed"));
    EXPECT_TRUE(taken.out.contains("answerRings: 7 → 3"));
    Database after;
    ASSERT_TRUE(after.readDatabaseFile(file("site.dat"), Database::ReadPurpose::Inspect).opened());
    const PagerRecord bar = after.image().pager(*after.image().findPager(12));
    EXPECT_EQ(bar.capcode(), 2000u);
    // Fields that were not edited survive, so Bar keeps its receiver type.
    EXPECT_EQ(bar.receiverType(), PagerRecord::AlphaNumeric);
    EXPECT_EQ(after.image().countGroups(), 0);
    EXPECT_EQ(after.image().settings().value(UnitSettings::answerRings), 3u);
}

} // namespace
