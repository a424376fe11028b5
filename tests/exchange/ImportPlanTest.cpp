/*
 * Checks that ImportPlan reads a spreadsheet text or a JSON dump, judges each row by the rules the
 * pager and group editors apply, and plans it against a target database without changing that
 * database. fromBytes and read return a plan whose rows each carry an action (New, Unchanged,
 * Changed or Refused) with change or problem texts. result() is the database the accepted rows
 * would make, and error() with isValid() report a file refused as a whole. apply then writes that
 * result into a database. Every case plans against the same small site built by the helpers below.
 */
#include "ImportPlan.h"
#include "RecordRules.h"

#include "../support/SiteBuilder.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Pager 12 "Bar" in group 300 "Floor", voice pager 14 "Cellar" alone.
Database site()
{
    // Pager 12 sits in group 300, so making it a voice pager is refused, while voice pager 14
    // belongs to no group and may change type.
    Database database;
    SiteBuilder(database)
        .pager(12, 1012, "Bar", PagerRecord::AlphaNumeric)
        .pager(14, 1014, "Cellar", PagerRecord::Voice)
        .group(300, "Floor", {12});
    return database;
}

// The default target is a new site() on every call, so each plan starts from the same database.
ImportPlan plan(const QByteArray& file, const Database& target = site())
{
    return ImportPlan::fromBytes(file, target);
}

// Rows are appended as given, so each row must end with its own line break.
QByteArray pagersFile(const QByteArray& rows)
{
    return "Name,Cap Code,Local ID,Receiver Type\n" + rows;
}

// Joins the plan's error and each row's description, one per line; used only in failure messages.
std::string rowText(const ImportPlan& plan)
{
    QStringList lines;
    for (const ImportRow& row : plan.rows())
        lines << ImportPlan::describe(row);
    return (plan.error() + u'\n' + lines.join(u'\n')).toStdString();
}

using Action = ImportRow::Action;

// Only the last row of rows is checked, so a case may place earlier rows that set up the condition
// it tests.
struct RowCase {
    const char* what;
    QByteArray rows;
    Action action;
    // Matched as a substring of the row's details joined with "|".
    QString problemOrChange; // empty: none expected
};

// GoogleTest finds this through argument-dependent lookup and prints the case's name instead of
// the raw struct bytes.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.what;
}

class PagerRows : public testing::TestWithParam<RowCase> {};

TEST_P(PagerRows, GetTheEditorsVerdict)
{
    const RowCase& c = GetParam();
    const ImportPlan result = plan(pagersFile(c.rows));
    ASSERT_TRUE(result.isValid()) << rowText(result);
    ASSERT_FALSE(result.rows().isEmpty());
    // The last row is the one judged, so "local ID twice" checks its second line against the
    // first.
    const ImportRow& row = result.rows().last();
    EXPECT_EQ(row.action, c.action) << rowText(result);
    // Refused rows carry problems and accepted ones carry changes, so the expected text is sought
    // in the list that fits the action.
    const QStringList& details = c.action == Action::Refused ? row.problems : row.changes;
    if (c.problemOrChange.isEmpty())
        EXPECT_TRUE(details.isEmpty()) << rowText(result);
    else
        EXPECT_TRUE(details.join(u'|').contains(c.problemOrChange)) << rowText(result);
}

// The cases test both bounds of the cap code (8 and 2097150 accepted, 7 and 2097151 refused),
// Spanish type names and the number 3 for Coaster, an empty type read as a beeper, and extra cells
// allowed only when empty.
INSTANTIATE_TEST_SUITE_P(
    Import, PagerRows,
    testing::Values(
        RowCase{"new", "Door,2000,20,Coaster\n", Action::New, {}},
        RowCase{"same as held", "Bar,1012,12,Alpha Numeric\n", Action::Unchanged, {}},
        RowCase{"capcode", "Bar,1013,12,Alpha Numeric\n", Action::Changed,
                QStringLiteral("Cap Code: 1012 → 1013")},
        RowCase{"name", "Bar 2,1012,12,Alpha Numeric\n", Action::Changed,
                QStringLiteral("Name: Bar → Bar 2")},
        RowCase{"type by number", "Bar,1012,12,3\n", Action::Changed,
                QStringLiteral("Receiver Type: Alpha Numeric → Coaster")},
        RowCase{"Spanish type", "Door,2000,20,Posavasos\n", Action::New, {}},
        RowCase{"editor's Spanish type", "Door,2000,20,bíper\n", Action::New, {}},
        RowCase{"no type: a beeper", "Door,2000,20,\n", Action::New, {}},
        RowCase{"lowest capcode", "Door,8,20,Beeper\n", Action::New, {}},
        RowCase{"highest capcode", "Door,2097150,20,Beeper\n", Action::New, {}},
        RowCase{"capcode too low", "Door,7,20,Beeper\n", Action::Refused,
                RecordRules::capcodeMessage()},
        RowCase{"capcode too high", "Door,2097151,20,Beeper\n", Action::Refused,
                RecordRules::capcodeMessage()},
        RowCase{"capcode not a number", "Door,12a,20,Beeper\n", Action::Refused,
                RecordRules::capcodeMessage()},
        RowCase{"local ID of a group", "Door,2000,300,Beeper\n", Action::Refused,
                QStringLiteral("LocalID is already in use!")},
        RowCase{"local ID too large", "Door,2000,10000,Beeper\n", Action::Refused,
                RecordRules::localIdMessage()},
        RowCase{"local ID not a number", "Door,2000,x1,Beeper\n", Action::Refused,
                RecordRules::localIdMessage()},
        RowCase{"local ID empty", "Door,2000,,Beeper\n", Action::Refused,
                RecordRules::localIdMessage()},
        RowCase{"name blank", "   ,2000,20,Beeper\n", Action::Refused, RecordRules::nameMessage()},
        RowCase{"name too long", QByteArray(33, 'n') + ",2000,20,Beeper\n", Action::Refused,
                RecordRules::lengthMessage(32)},
        RowCase{"name the unit cannot hold", "Ωmega,2000,20,Beeper\n", Action::Refused,
                QStringLiteral("U+03A9")},
        RowCase{"line break in a name", "\"Two\nlines\",2000,20,Beeper\n", Action::Refused,
                QStringLiteral("U+000A")},
        RowCase{"unknown type", "Door,2000,20,Fax\n", Action::Refused,
                QStringLiteral("\"Fax\" is not one of")},
        RowCase{"voice pager that is in a group", "Bar,1012,12,Voice\n", Action::Refused,
                RecordRules::voicePagerInGroupMessage()},
        RowCase{"voice pager in no group", "Cellar,1014,14,Group Tone\n", Action::Changed,
                QStringLiteral("Receiver Type: Voice → Group Tone")},
        RowCase{"local ID twice", "Door,2000,20,Beeper\nHall,2001,20,Beeper\n", Action::Refused,
                QStringLiteral("Local ID 20 is on line 2 already")},
        RowCase{"cells beyond the header", "Door,2000,20,Beeper,extra\n", Action::Refused,
                QStringLiteral("more cells")},
        RowCase{"empty cells beyond the header", "Door,2000,20,Beeper,,\n", Action::New, {}}),
    [](const testing::TestParamInfo<RowCase>& info) {
        // Test names may hold only letters, digits and underscores, so each other character
        // becomes "_": "capcode too low" gives capcode_too_low; the what texts must stay unique
        // after this.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ImportPlan, LocalIdOfANewPagerFollowsTheDigitSetting)
{
    Database database = site();
    // With two-digit local IDs the new pager 123 is refused with lengthMessage(2), while existing
    // pager 12 is still accepted as a change.
    database.image().settings().setValue(UnitSettings::localIdLength, 2);
    const ImportPlan result = plan(pagersFile("Door,2000,123,Beeper\nBar,1013,12,\n"), database);
    ASSERT_EQ(result.rows().size(), 2);
    EXPECT_TRUE(result.rows()[0].problems.join(u'|').contains(RecordRules::lengthMessage(2)));
    EXPECT_EQ(result.rows()[1].action, Action::Changed);
}

// Every way a spreadsheet may name the columns and save its text reads the same row.
TEST(ImportPlan, ReadsEveryHeaderSpellingEncodingAndSeparator)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"English, comma", "Name,Cap Code,Local ID,Receiver Type\nCafé,2000,20,Coaster\n"},
        {"Spanish, semicolon",
         "Nombre;Código CAP;ID local;Tipo de receptor\nCafé;2000;20;Posavasos\n"},
        {"case and accents",
         "NAME;codigo cap;Id Local;TIPO DE RECEPTOR\r\nCafé;2000;20;coaster\r\n"},
        {"columns in another order",
         "Local ID,Receiver Type,Name,Cap Code\n20,Coaster,Café,2000\n"},
        {"UTF-8 BOM", "\xEF\xBB\xBFName,Cap Code,Local ID,Receiver Type\nCafé,2000,20,Coaster\n"},
        {"Latin-1", "Name,Cap Code,Local ID,Receiver Type\nCaf\xE9,2000,20,Coaster\n"},
        {"tabs and CR LF as Export writes",
         "Name\tCap Code\tLocal ID\tReceiver Type\r\nCafé\t2000\t20\tCoaster\r\n"},
        {"CR alone", "Name,Cap Code,Local ID,Receiver Type\rCafé,2000,20,Coaster\r"},
        {"quoted cells", "\"Name\",\"Cap Code\",\"Local ID\",\"Receiver "
                         "Type\"\n\"Café\",\"2000\",\"20\",\"Coaster\""},
        {"blank lines", "\n\nName,Cap Code,Local ID,Receiver Type\n\n \nCafé,2000,20,Coaster\n\n"},
        {"no line end", "Name,Cap Code,Local ID,Receiver Type\nCafé,2000,20,Coaster"},
    };
    // Every spelling must yield the same single new pager: local ID 20, cap code 2000, a Coaster
    // named Café, whatever its header language, case, column order, separator, line ending or
    // encoding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPlan result = plan(c.bytes);
        ASSERT_TRUE(result.isValid()) << rowText(result);
        ASSERT_EQ(result.rows().size(), 1) << rowText(result);
        EXPECT_EQ(result.rows()[0].action, Action::New) << rowText(result);
        const auto slot = result.result().image().findPager(20);
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(result.result().image().pager(*slot).capcode(), 2000u);
        EXPECT_EQ(result.result().image().pager(*slot).receiverType(), PagerRecord::Coaster);
        EXPECT_EQ(result.result().names().name(20), QStringLiteral("Café"));
    }

    // UTF-16 little-endian text with a byte order mark is made by the encoder rather than written
    // as a literal, and must read the same name.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray unicodeText = utf16.encode(
        QStringLiteral("Name\tCap Code\tLocal ID\tReceiver Type\r\nCafé\t2000\t20\tCoaster\r\n"));
    const ImportPlan fromUtf16 = plan(unicodeText);
    ASSERT_EQ(fromUtf16.rows().size(), 1) << rowText(fromUtf16);
    EXPECT_EQ(fromUtf16.result().names().name(20), QStringLiteral("Café"));
}

TEST(ImportPlan, QuotedCellsKeepSeparatorsQuotesAndLineBreaks)
{
    // Doubled quotes inside a quoted cell become one quote, and the quoted semicolon and line
    // break stay in the cell instead of splitting it.
    const ImportPlan result =
        plan("Name;Local ID;Members;Rotary\n\"Smith; J \"\"Jo\"\"\";301;\"12;\n14\";\"Y\"\n");
    ASSERT_EQ(result.rows().size(), 1) << rowText(result);
    // The voice pager 14 is refused as a member, and the row with it; its cells were read whole.
    EXPECT_EQ(result.rows()[0].cells[0], QStringLiteral("Smith; J \"Jo\""));
    EXPECT_EQ(result.rows()[0].cells[2], QStringLiteral("12;\n14"));
    EXPECT_TRUE(
        result.rows()[0].problems.join(u'|').contains(RecordRules::voicePagerInGroupMessage()))
        << rowText(result);
}

TEST(ImportPlan, RefusesFilesThatHoldNoRowsToImport)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "empty"},
        {"only blanks", " \r\n\t\n", "empty"},
        {"binary",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\x00\x00\x00",
                    10),
         "binary"},
        {"no local ID column", "Name,Cap Code\nBar,12\n", "Local ID"},
        {"neither pagers nor groups", "Name,Local ID\nBar,12\n", "neither"},
        {"pagers and groups", "Name,Local ID,Cap Code,Members\nBar,12,1012,5\n", "two files"},
        {"a column twice", "Name,Local ID,Cap Code,Nombre\nBar,12,1012,Bar\n", "twice"},
        {"bad BOM", "\xEF\xBB\xBFName,Local ID,Cap Code\nCaf\xE9,12,1012\n", "UTF-8"},
        {"JSON that is no dump", "{\"pages\": []}", "not a database"},
        {"broken JSON", "{\"pagers\": [", "not a database dump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Database target = site();
        const ImportPlan result = plan(c.bytes, target);
        // A file refused as a whole leaves no rows, plans no change, and returns a result whose
        // bytes equal the target's.
        EXPECT_FALSE(result.isValid());
        EXPECT_TRUE(result.error().contains(QLatin1String(c.error), Qt::CaseInsensitive))
            << result.error().toStdString();
        EXPECT_TRUE(result.rows().isEmpty());
        EXPECT_FALSE(result.changesAnything());
        EXPECT_EQ(result.result().image().bytes(), target.image().bytes());
    }
}

TEST(ImportPlan, TakesAThousandPagersAndRefusesTheOneBeyond)
{
    QByteArray file = "Name\tCap Code\tLocal ID\tReceiver Type\r\n";
    // 1001 rows with local IDs 1000 to 2000 and cap codes from 5000 into an empty database: the
    // first 1000 are accepted and the last carries only the max pagers problem.
    for (int i = 0; i < 1001; ++i)
        file += QStringLiteral("Pager %1\t%2\t%3\tBeeper\r\n")
                    .arg(i)
                    .arg(5000 + i)
                    .arg(1000 + i)
                    .toUtf8();
    Database empty;
    const ImportPlan result = plan(file, empty);
    ASSERT_TRUE(result.isValid()) << result.error().toStdString();
    EXPECT_EQ(result.count(Action::New), 1000);
    EXPECT_EQ(result.count(Action::Refused), 1);
    EXPECT_EQ(result.rows().last().problems, QStringList{RecordRules::maxPagersMessage()});
    EXPECT_EQ(result.result().image().countPagers(), 1000);
}

TEST(ImportPlan, RefusesMoreRowsThanAnyDatabaseHoldsBeforeReadingThemAll)
{
    QByteArray file = "Name,Cap Code,Local ID\n";
    // MaxRows + 1 rows; i % 10000 keeps each local ID below 10000, and there is no receiver type
    // column.
    for (int i = 0; i < ImportPlan::MaxRows + 1; ++i)
        file += "P,5000," + QByteArray::number(i % 10000) + "\n";
    EXPECT_TRUE(plan(file).error().contains(QStringLiteral("more than 10000 rows")))
        << plan(file).error().toStdString();
    // lastIndexOf('P') finds the start of the last row, and chopping from there leaves exactly
    // MaxRows rows, which must be accepted.
    file.chop(file.size() - file.lastIndexOf('P'));
    EXPECT_TRUE(plan(file).isValid());
}

TEST(ImportPlan, GroupRowsFollowTheMembersEditorsRules)
{
    const QByteArray header = "Name,Local ID,Rotary,Members\n";
    const struct {
        const char* what;
        QByteArray rows;
        Action action;
        const char* detail;
        // Index of the row whose action and detail are checked; only "a loop" uses the second row.
        int row = 0; // which of the rows shows it
    } cases[] = {
        {"new", "Hall,301,Y,12\n", Action::New, ""},
        {"unchanged", "Floor,300,N,12\n", Action::Unchanged, ""},
        {"rotary", "Floor,300,Sí,12\n", Action::Changed, "Rotary: N → Y"},
        {"members", "Floor,300,N,12 301\nHall,301,N,12\n", Action::Changed,
         "Members: 12 → 12, 301"},
        {"no members", "Hall,301,N,\n", Action::Refused, "not assigned any members"},
        {"eleven members", "Hall,301,N,1 2 3 4 5 6 7 8 9 10 11\n", Action::Refused,
         "Maximum group members allowed is 10"},
        {"unknown member", "Hall,301,N,99\n", Action::Refused, "no pager or group has local ID 99"},
        {"voice member", "Hall,301,N,14\n", Action::Refused, "Voice pagers cannot"},
        {"itself", "Hall,301,N,301\n", Action::Refused, "member of itself"},
        {"member twice", "Hall,301,N,12 12\n", Action::Refused, "listed twice"},
        {"local ID of a pager", "Hall,12,N,300\n", Action::Refused, "LocalID is already in use!"},
        {"rotary unknown", "Hall,301,maybe,12\n", Action::Refused, "neither Y nor N"},
        {"a loop", "Floor,300,N,301\nHall,301,N,300\n", Action::Refused, "contain itself", 1},
        {"a group named later", "Hall,301,N,302\nStairs,302,N,12\n", Action::New, ""},
    };
    // An empty detail is contained in any text, so for those cases only the action is checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPlan result = plan(header + c.rows);
        ASSERT_TRUE(result.isValid()) << result.error().toStdString();
        ASSERT_GT(result.rows().size(), c.row);
        const ImportRow& row = result.rows()[c.row];
        EXPECT_EQ(row.action, c.action) << rowText(result);
        const QStringList& details = c.action == Action::Refused ? row.problems : row.changes;
        // Members are separated by spaces, "Sí" counts as Y for rotary, and a group may name one
        // defined on a later row.
        EXPECT_TRUE(details.join(u'|').contains(QString::fromUtf8(c.detail))) << rowText(result);
    }
}

TEST(ImportPlan, ARefusedNewGroupTakesTheMembershipsThatNamedItAlong)
{
    // 302 is refused (its member 99 is no one), so 301, which names it, is refused too.
    const ImportPlan result = plan("Name,Local ID,Members\nHall,301,302\nStairs,302,99\n");
    ASSERT_EQ(result.rows().size(), 2) << rowText(result);
    EXPECT_EQ(result.rows()[1].action, Action::Refused);
    EXPECT_EQ(result.rows()[0].action, Action::Refused) << rowText(result);
    // Neither group reaches the result.
    EXPECT_FALSE(result.result().image().findGroup(301).has_value());
    EXPECT_FALSE(result.result().image().findGroup(302).has_value());
}

TEST(ImportPlan, TheTwentyFirstGroupIsRefused)
{
    Database database = site();
    QByteArray file = "Name,Local ID,Members\n";
    // Group 300 already exists, so these 20 new groups would make 21: 19 are accepted and the
    // twentieth row is refused with the max groups message.
    for (int i = 0; i < 20; ++i)
        file += "G" + QByteArray::number(i) + "," + QByteArray::number(400 + i) + ",12\n";
    const ImportPlan result = plan(file, database);
    EXPECT_EQ(result.count(Action::New), 19) << rowText(result);
    EXPECT_EQ(result.rows().last().problems, QStringList{RecordRules::maxGroupsMessage()});
}

TEST(ImportPlan, MembersAreStoredInTheEditorsOrderAndASameSetIsNoChange)
{
    Database database = site();
    SiteBuilder(database).pager(15, 1015, "Attic").pager(16, 1016, "bakery");
    const ImportPlan result = plan("Name,Local ID,Members\nHall,301,16 12 15\n", database);
    ASSERT_EQ(result.count(Action::New), 1) << rowText(result);
    const ConfigurationImage& image = result.result().image();
    // Given as 16 12 15, the members are stored as 15, 16, 12, which matches the names Attic,
    // bakery, Bar ordered without regard to case.
    EXPECT_EQ(image.members(*image.findGroup(301)), (std::vector<uint16_t>{15, 16, 12}));

    Database after = result.result();
    // The same set listed in another order is Unchanged against the database the first plan
    // produced.
    EXPECT_EQ(plan("Name,Local ID,Members\nHall,301,12 16 15\n", after).count(Action::Unchanged),
              1);
}

TEST(ImportPlan, PlanningChangesNothingAndApplyWritesTheAcceptedRowsAtOnce)
{
    Database database = site();
    const Database before = database;
    const ImportPlan result =
        plan(pagersFile("Door,2000,20,Coaster\nBar,1013,12,\nBad,7,21,\n"), database);
    EXPECT_EQ(database.image().bytes(), before.image().bytes());
    EXPECT_EQ(database.names().entries(), before.names().entries());
    EXPECT_FALSE(database.isModified());

    // apply writes the result's image and names at once and marks the database modified; the
    // refused local ID 21 stays absent.
    result.apply(database);
    EXPECT_TRUE(database.isModified());
    EXPECT_EQ(database.image().bytes(), result.result().image().bytes());
    EXPECT_EQ(database.names().name(20), QStringLiteral("Door"));
    EXPECT_EQ(database.image().pager(*database.image().findPager(12)).capcode(), 1013u);
    EXPECT_FALSE(database.image().findPager(21).has_value());

    // Nothing to change: the database is not marked.
    Database same = site();
    // A plan whose only row is unchanged leaves the database unmarked.
    plan(pagersFile("Bar,1012,12,Alpha Numeric\n"), same).apply(same);
    EXPECT_FALSE(same.isModified());
}

TEST(ImportPlan, ReadsOnlyRegularFilesOfBoundedSize)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    // No writer is ever opened on this FIFO, so a read that opened it could block the test; a
    // directory and a missing path must be refused as well.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(ImportPlan::read(fifo, site()).isValid());
    EXPECT_FALSE(ImportPlan::read(folder.path(), site()).isValid());
    EXPECT_FALSE(
        ImportPlan::read(folder.filePath(QStringLiteral("missing.csv")), site()).isValid());

    QFile huge(folder.filePath(QStringLiteral("huge.csv")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing makes a file one byte over MaxFileSize without writing it, and the error must name
    // the size limit.
    ASSERT_TRUE(huge.resize(ImportPlan::MaxFileSize + 1));
    huge.close();
    const ImportPlan tooLarge = ImportPlan::read(huge.fileName(), site());
    EXPECT_TRUE(tooLarge.error().contains(QStringLiteral("larger than")))
        << tooLarge.error().toStdString();
}

} // namespace
