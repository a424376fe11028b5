// The command-line front end as a site's script runs it, against the simulated unit.
#include "../support/CliRunner.h"
#include "../support/FileBytes.h"
#include "../support/SimulatedUnit.h"
#include "../support/SiteBuilder.h"
#include "../support/UnprivilegedUser.h"

#include "Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using filebytes::readAll;
using filebytes::writeAll;
using namespace Cli;

// Each test gets a fresh temporary folder in dir_; cli() points the command line's settings at its
// config subfolder and file() names paths inside it, so no test sees another test's files or the
// settings of whoever runs the tests.
class CliTest : public ::testing::Test {
protected:
    // savedSettings: lines of the [Settings] section of the console's settings file.
    CliRun cli(const QStringList& arguments, const QByteArray& savedSettings = {},
               const std::function<void()>& meanwhile = {})
    {
        // With no saved settings nothing is written and the settings folder stays empty, so the
        // command starts from its defaults; with some, the settings file is written where the
        // command line will read it as its saved settings.
        if (!savedSettings.isEmpty()) {
            const QString folder = dir_.filePath(QStringLiteral("config/Brindleco Signals"));
            QDir().mkpath(folder);
            QFile conf(folder + QStringLiteral("/tavolux.conf"));
            conf.open(QIODevice::WriteOnly);
            // The section header is added here and a newline closes the last line, so callers pass
            // only key=value lines joined by \n, for example
            // "BaudRate=1200\nDataBits=7\nParity=2\nStopBits=2".
            conf.write("[Settings]\n" + savedSettings + "\n");
        }
        // A settings folder of its own, so that the saved port settings are the defaults.
        return runCli(arguments, {.configFolder = dir_.filePath(QStringLiteral("config")),
                                  .meanwhile = meanwhile});
    }
    // The path need not exist; file("site.dat") is simply site.dat inside this test's temporary
    // folder, and later tests use it both for inputs they write and for outputs the command should
    // create.
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A QTemporaryDir removes itself and everything in it when the fixture is destroyed, so files
    // a test leaves behind, even a FIFO or a device node, do not outlive it.
    QTemporaryDir dir_;
};

// Everything a person could notice about a folder's files: names, kinds, sizes, times, bytes.
QStringList folderState(const QString& folder)
{
    // One line per entry, sorted, so two snapshots of the same folder compare equal exactly when
    // no entry was added, removed, retyped, resized, retimed or rewritten.
    QStringList state;
    // Hidden brings in dot files and System brings in FIFOs, sockets and broken links, so a
    // leftover temporary file or a new special file shows up; the listing does not descend into
    // subfolders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat rather than stat, so a symbolic link is recorded as the link itself; st starts
        // zeroed, so an entry that cannot be examined shows zeros instead of stale values.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QFile f(path);
        // An entry that cannot be opened for reading, such as a folder or a file this user may not
        // read, contributes no bytes but is still recorded by its mode, size and time; opening a
        // FIFO here would wait for a writer.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // The mode is printed in octal and the modification time down to nanoseconds, so a file
        // rewritten with the very same bytes within the same second still differs from its earlier
        // snapshot.
        state << QStringLiteral("%1 mode %2 size %3 mtime %4.%5 bytes %6")
                     .arg(it.fileName())
                     .arg(st.st_mode, 0, 8)
                     .arg(st.st_size)
                     .arg(st.st_mtim.tv_sec)
                     .arg(st.st_mtim.tv_nsec)
                     .arg(QString::fromLatin1(bytes.toHex()));
    }
    // QDirIterator promises no order, so the lines are sorted before two snapshots are compared as
    // lists.
    state.sort();
    return state;
}

// Runs a check that returns what went wrong, as an ordinary user when asked (see
// runAsUnprivilegedUser); the problems end up on stderr and in the result.
QString problemsOf(bool unprivileged, const std::function<QString()>& check)
{
    // As the user running the tests, the check runs here and its text comes back unchanged.
    if (!unprivileged)
        return check();
    // Only the int the lambda returns comes back from runAsUnprivilegedUser, so the lambda prints
    // its own problems to stderr and turns them into 0 for none and 1 for some.
    const int code = runAsUnprivilegedUser([&] {
        const QString problems = check();
        if (!problems.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(problems));
        return problems.isEmpty() ? 0 : 1;
    });
    // The text of the problems stays on stderr; the caller only learns that the unprivileged part
    // failed and with which code, for example "the unprivileged part failed (1)".
    return code == 0 ? QString() : QStringLiteral("the unprivileged part failed (%1)").arg(code);
}

// The stored checksum of an image without the database file's leading byte: low byte at 7736, high
// byte at 7737, so bytes 0x34 and 0x12 read as 0x1234. Callers pass a file's bytes with .mid(1).
uint16_t storedChecksum(const QByteArray& image)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(image[7736]) |
                                 static_cast<uint8_t>(image[7737]) << 8);
}

// The checksum an image's bytes call for: the plain sum of bytes 0 to 7735, cut to 16 bits. For
// example three hundred bytes of 0xFF sum to 76500, which becomes 76500 - 65536 = 10964.
uint16_t byteSum(const QByteArray& image)
{
    uint32_t sum = 0;
    // The two checksum bytes are left out of the sum, and 7736 bytes of at most 255 stay far below
    // the range of a uint32_t, so the truncation happens once at the end.
    for (int i = 0; i < 7736; ++i)
        sum += static_cast<uint8_t>(image[i]);
    return static_cast<uint16_t>(sum);
}

} // namespace

// A page to local ID 12 reaches the unit as one record: the ID, a 0x1E separator, the text and a
// closing 0x1E; the unit logs the bytes it got as hex, hence the toHex on the expected side.
TEST_F(CliTest, PagesAndWaitsForTheUnit)
{
    SimulatedUnit unit;
    ASSERT_TRUE(unit.started());
    const CliRun run =
        cli({QStringLiteral("--port"), unit.path(), QStringLiteral("page"), QStringLiteral("--to"),
             QStringLiteral("12"), QStringLiteral("Table"), QStringLiteral("4")});
    EXPECT_EQ(run.exitCode, Success) << run.err.constData();
    const QList<QJsonObject> pages = unit.events(QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].value(QStringLiteral("bytes")).toString().toLatin1(),
              QByteArray("12\x1eTable 4\x1e").toHex());
    // Exactly one disconnect in the unit's log: the page ends its session with the unit instead of
    // leaving it connected or saying goodbye twice.
    EXPECT_EQ(unit.events(QStringLiteral("disconnect")).size(), 1);
}

// Each failure is checked for both the exit code a script would test and a piece of the message
// the console gives for the same failure.
TEST_F(CliTest, FailuresEndWithTheirExitCodeAndTheConsolesText)
{
    struct Case {
        const char* what;
        QStringList unit; // empty: no unit at all
        QStringList arguments;
        int exitCode;
        QByteArray said;
    };
    const QStringList page{QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("5"),
                           QStringLiteral("hi")};
    // The cases run from argument errors, caught before any port is opened, through a port that
    // cannot be opened, to a unit that stays silent or refuses the page, and a database file that
    // does not exist.
    const Case cases[] = {
        {"no command", {}, {}, UsageError, "no command"},
        {"page without a recipient",
         {},
         {QStringLiteral("page"), QStringLiteral("hi")},
         UsageError,
         "--to"},
        {"port missing", {}, page, PortProblem, "cannot open"},
        {"unit silent",
         {QStringLiteral("--ignore-connect")},
         page,
         NotConnected,
         "No response from unit."},
        {"page refused",
         {QStringLiteral("--nak-checksum"), QStringLiteral("always")},
         page,
         TransferFailed,
         "Error: Bad Checksum!"},
        {"no database",
         {},
         {QStringLiteral("dump"), QStringLiteral("/nonexistent/x.dat")},
         FileProblem,
         "/nonexistent/x.dat does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SimulatedUnit> unit;
        // Without a unit the port is a path in the test's folder that nothing ever creates, which
        // is how the "port missing" case gets PortProblem.
        QStringList arguments{QStringLiteral("--port"), file("no-unit")};
        // A unit is started when a case gives options for it or expects a refused transfer, which
        // needs a unit that answered the connect; every other case runs against the missing port.
        if (!c.unit.isEmpty() || c.exitCode == TransferFailed) {
            unit = std::make_unique<SimulatedUnit>(c.unit);
            ASSERT_TRUE(unit->started());
            arguments = {QStringLiteral("--port"), unit->path()};
        }
        // For "no command" the list is left wholly empty, even without --port, so the command line
        // sees no arguments at all; every other case is prefixed with the port.
        const CliRun run = cli(c.arguments.isEmpty() ? QStringList() : arguments + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The message need only contain the case's text, for example "No response from unit.", so
        // extra detail such as the port's path does not break the check.
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
    }
}

// A command that fails once the unit has answered the connect still tells it goodbye, at the
// speed it listens at, so that the next command finds it at its own speed and connects at the
// first try.
TEST_F(CliTest, AfterAFailureTheUnitIsToldGoodbye)
{
    // The database file is written once for the download case; the other cases neither read nor
    // change it.
    Database fixture;
    ASSERT_TRUE(fixture.writeDatabaseFile(file("site.dat")));
    struct Case {
        const char* what;
        QStringList unit;
        QStringList command;
    };
    // Each case pairs a unit option that makes one command fail after the connect with that
    // command; the --fault-type values are passed to the unit as they stand.
    const Case cases[] = {
        {"a refused page",
         {QStringLiteral("--nak-checksum"), QStringLiteral("always"),
          QStringLiteral("--fault-type"), QStringLiteral("4")},
         {QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("5"),
          QStringLiteral("hi")}},
        {"a refused download",
         {QStringLiteral("--refuse-length"), QStringLiteral("f9"), QStringLiteral("--fault-type"),
          QStringLiteral("2")},
         {QStringLiteral("download"), file("site.dat")}},
        {"an upload of the wrong length",
         {QStringLiteral("--upload-length"), QStringLiteral("100"), QStringLiteral("--fault-type"),
          QStringLiteral("3")},
         {QStringLiteral("upload"), file("uploaded.dat")}},
        {"a status with a bad checksum",
         {QStringLiteral("--corrupt-checksum"), QStringLiteral("--fault-type"),
          QStringLiteral("8")},
         {QStringLiteral("status")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same option is given in every case so that the unit's speed after the goodbye
        // matters to the next connect; a connect at the wrong speed shows up in the unit's log as
        // a garbled event.
        SimulatedUnit unit(c.unit + QStringList{QStringLiteral("--reset-speed-on-disconnect")});
        ASSERT_TRUE(unit.started());
        const QStringList port{QStringLiteral("--port"), unit.path()};
        const CliRun failed = cli(port + c.command);
        EXPECT_EQ(failed.exitCode, TransferFailed) << failed.err.constData();
        // The next command waits until the unit has logged the goodbye, for up to 2000 ms, so that
        // it cannot start before the failed command's disconnect has reached the unit.
        ASSERT_TRUE(unit.waitForEvents(QStringLiteral("disconnect"), 1, 2000));

        // A command the unit's fault leaves alone.
        const QStringList nextCommand =
            c.command.first() == u"page"
                ? QStringList{QStringLiteral("status")}
                : QStringList{QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("6"),
                              QStringLiteral("again")};
        // The second command is one the first case's fault does not touch, so its success depends
        // only on reaching the unit at the right speed.
        const CliRun next = cli(port + nextCommand);
        EXPECT_EQ(next.exitCode, Success) << next.err.constData();
        // Two connects in all: one per command, which means the second command got through at its
        // first try; a retry at another speed would make it three or more.
        EXPECT_EQ(unit.events(QStringLiteral("connect")).size(), 2);
        EXPECT_TRUE(unit.events(QStringLiteral("garbled")).isEmpty())
            << "a connect went out at a speed the unit was not listening at";
    }
}

// Saved settings a pseudo-terminal cannot run (it keeps 8 data bits, no parity) leave the
// port usable, command after command, and each command says once what the line runs with.
TEST_F(CliTest, SavedSettingsThePortRefusesAreSaidAndTheLineStillWorks)
{
    // The unit listens at 1200 baud, the speed the saved settings below ask for, so only the data
    // bits and parity the pseudo-terminal cannot take differ.
    SimulatedUnit unit({QStringLiteral("--speed"), QStringLiteral("1200"),
                        QStringLiteral("--reset-speed-on-disconnect")});
    ASSERT_TRUE(unit.started());
    // Three commands in a row, so that a port left unusable by one command would show in the next.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // The saved settings ask for 7 data bits and Parity=2, which the expected message names
        // even parity, along with 2 stop bits.
        const CliRun status = cli({QStringLiteral("--port"), unit.path(), QStringLiteral("status")},
                                  "BaudRate=1200\nDataBits=7\nParity=2\nStopBits=2");
        EXPECT_EQ(status.exitCode, Success) << status.err.constData();
        // Exactly one notice per command: none would leave the change unsaid, and two would mean
        // it is repeated, for example at each connect.
        EXPECT_EQ(status.err.count("The port does not take 7 data bits, even parity; it runs "
                                   "with 8 data bits, no parity."),
                  1)
            << status.err.constData();
    }
    // All three commands reached the unit and got its status, so the refused settings never left
    // the line unusable.
    EXPECT_EQ(unit.events(QStringLiteral("status")).size(), 3);
}

// Every case is an error in the arguments or in the saved settings, and each must be found before
// the command opens the port or sends anything.
TEST_F(CliTest, ArgumentsAndSavedSettingsAreCheckedBeforeTheLineIsTouched)
{
    struct Case {
        const char* what;
        QStringList arguments; // after --port UNIT
        QByteArray savedSettings;
        int exitCode;
        QByteArray said;
    };
    // A page to local ID 12 with the given text, for the cases about the text.
    auto page = [](const QString& text) {
        return QStringList{QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("12"),
                           text};
    };
    // A page saying "hi" to the given local ID, for the cases about the recipient.
    auto pageTo = [](const char* localId) {
        return QStringList{QStringLiteral("page"), QStringLiteral("--to"),
                           QString::fromUtf8(localId), QStringLiteral("hi")};
    };
    const QStringList status{QStringLiteral("status")};
    // The page text is counted with each line break as two, as it goes out as CR LF: 199 x, a line
    // break and a y make 199 + 2 + 1 = 202. Characters outside Latin-1 are refused and named by
    // code point, as are control characters such as the C1 control U+009B and a bare CR, although
    // LF is taken.
    const Case cases[] = {
        {"local ID with a sign", pageTo("+12"), {}, UsageError, "--to"},
        {"local ID with blanks", pageTo(" 12 "), {}, UsageError, "--to"},
        {"local ID beyond the last", pageTo("10000"), {}, UsageError, "--to"},
        {"local ID in hex", pageTo("0x12"), {}, UsageError, "--to"},
        {"two recipients",
         {QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("12"),
          QStringLiteral("--to"), QStringLiteral("13"), QStringLiteral("hi")},
         {},
         UsageError,
         "--to"},
        {"recipient without a page",
         {QStringLiteral("--to"), QStringLiteral("12"), QStringLiteral("status")},
         {},
         UsageError,
         "--to"},
        {"201 characters", page(QString(201, u'x')), {}, UsageError, "201 characters"},
        {"1019 characters", page(QString(1019, u'x')), {}, UsageError, "1019 characters"},
        {"200 characters and a line break, which counts two",
         page(QString(199, u'x') + QStringLiteral("\ny")),
         {},
         UsageError,
         "202 characters"},
        {"Greek", page(QStringLiteral("Mesa \u03b1")), {}, UsageError, "U+03B1"},
        {"emoji", page(QStringLiteral("Ready \U0001F37D")), {}, UsageError, "U+1F37D"},
        {"record separator",
         page(QStringLiteral("a\x1e"
                             "b")),
         {},
         UsageError,
         "U+001E"},
        {"escape sequence", page(QStringLiteral("a\x1b[2J")), {}, UsageError, "U+001B"},
        {"C1 control",
         page(QStringLiteral("a\u009b"
                             "2J")),
         {},
         UsageError,
         "U+009B"},
        {"carriage return", page(QStringLiteral("a\r\nb")), {}, UsageError, "U+000D"},
        {"time-out not a number",
         {QStringLiteral("--timeout"), QStringLiteral("soon"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"time-out of nothing",
         {QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"time-out past an hour",
         {QStringLiteral("--timeout"), QStringLiteral("3601"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"time-out with a sign",
         {QStringLiteral("--timeout"), QStringLiteral("+2"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"time-out with blanks",
         {QStringLiteral("--timeout"), QStringLiteral(" 2"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"time-out in powers of ten",
         {QStringLiteral("--timeout"), QStringLiteral("1e2"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"empty database name", {QStringLiteral("upload"), QString()}, {}, UsageError, "DBFILE"},
        {"upload into a folder that is not there",
         {QStringLiteral("upload"), QStringLiteral("/nonexistent-folder/site.dat")},
         {},
         FileProblem,
         "No such file"},
        {"two time-outs",
         {QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--timeout"),
          QStringLiteral("2"), QStringLiteral("status")},
         {},
         UsageError,
         "--timeout"},
        {"unknown option",
         {QStringLiteral("--bogus"), QStringLiteral("status")},
         {},
         UsageError,
         "tavolux-cli: Unknown option 'bogus'"},
        {"baud rate off the list", status, "BaudRate=12345", PortProblem, "BaudRate 12345"},
        {"negative baud rate", status, "BaudRate=-9600", PortProblem, "BaudRate -9600"},
        {"baud rate not a number", status, "BaudRate=fast", PortProblem, "BaudRate fast"},
        {"data bits", status, "DataBits=99", PortProblem, "DataBits 99"},
        {"parity", status, "Parity=9", PortProblem, "Parity 9"},
        {"stop bits", status, "StopBits=3", PortProblem, "StopBits 3"},
        {"saved settings before a page", page(QStringLiteral("hi")), "Parity=9", PortProblem,
         "Parity 9"},
    };
    // Each case gets its own unit, so the count of events at the end belongs to that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedUnit unit;
        ASSERT_TRUE(unit.started());
        // The saved settings are written only for the cases that have them; the rest run with the
        // defaults.
        const CliRun run =
            cli(QStringList{QStringLiteral("--port"), unit.path()} + c.arguments, c.savedSettings);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
        // No message may start with the console's own name; the command line's messages carry
        // "tavolux-cli:", which does not contain "tavolux:".
        EXPECT_FALSE(run.err.contains("tavolux:")) << run.err.constData();
        // The unit logs its own start and then only what came down the line.
        EXPECT_EQ(unit.events().size(), 1) << run.err.constData();
    }
}

// Texts the unit can show go out unchanged apart from line breaks, which become CR LF.
TEST_F(CliTest, PageTextsTheUnitCanShowGoOutAsTheConsoleSendsThem)
{
    struct Case {
        const char* what;
        QString text;
        QByteArray record;
    };
    // Latin-1 letters go out as single bytes, so é is 0xE9. With two line breaks counted two each,
    // 196 x make 196 + 4 = 200, right at the limit, and are taken.
    const Case cases[] = {
        {"200 characters", QString(200, u'x'), "12\x1e" + QByteArray(200, 'x') + "\x1e"},
        {"Latin-1 letters", QStringLiteral("Caf\u00e9 \u00f1 \u00bf"),
         QByteArray("12\x1e"
                    "Caf\xe9 \xf1 \xbf\x1e")},
        {"line break as CR LF, as the console sends it", QStringLiteral("Table 4\nready"),
         QByteArray("12\x1eTable 4\r\nready\x1e")},
        {"200 characters with line breaks counted two", QString(196, u'x') + QStringLiteral("\n\n"),
         "12\x1e" + QByteArray(196, 'x') + "\r\n\r\n\x1e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedUnit unit;
        ASSERT_TRUE(unit.started());
        const CliRun run = cli({QStringLiteral("--port"), unit.path(), QStringLiteral("page"),
                                QStringLiteral("--to"), QStringLiteral("12"), c.text});
        EXPECT_EQ(run.exitCode, Success) << run.err.constData();
        const QList<QJsonObject> pages = unit.events(QStringLiteral("page"));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].value(QStringLiteral("bytes")).toString().toLatin1(), c.record.toHex());
    }
}

TEST_F(CliTest, APortPathIsTakenFromTheWorkingFolder)
{
    SimulatedUnit unit;
    ASSERT_TRUE(unit.started());
    // From the folder above the unit's, as "build/demo/unit" is given from a checkout.
    const QFileInfo folder(QFileInfo(unit.path()).path());
    // The relative path is the unit folder's own name plus /unit; with the unit's folder at
    // /tmp/x/abc and the working folder set to /tmp/x, it is abc/unit.
    const QString relative = folder.fileName() + QStringLiteral("/unit");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const CliRun run = cli({QStringLiteral("--port"), relative, QStringLiteral("status")});
    // The working folder is put back before any check runs, so a failing check leaves the next
    // test in the folder it started in.
    QDir::setCurrent(before);
    EXPECT_EQ(run.exitCode, Success) << run.err.constData();
    EXPECT_EQ(unit.events(QStringLiteral("status")).size(), 1);
}

TEST_F(CliTest, StatusTextReachesTheTerminalWithControlCharactersVisible)
{
    // The status text mixes CR LF line ends, a terminal title sequence ending in BEL, a
    // screen-clearing sequence, the one-byte C1 control 0x9B and a Latin-1 é.
    SimulatedUnit unit(
        {QStringLiteral("--status-text"), QStringLiteral("Pages: 3\r\n\x1b]0;owned\x07\x1b[2J\u009b"
                                                         "31m\r\nCaf\u00e9")});
    ASSERT_TRUE(unit.started());
    const CliRun run = cli({QStringLiteral("--port"), unit.path(), QStringLiteral("status")});
    ASSERT_EQ(run.exitCode, Success) << run.err.constData();
    // CR LF becomes a plain newline, ESC shows as ^[ and BEL as ^G, the C1 byte shows as \x9b, é
    // comes out as UTF-8 (C3 A9), and a newline ends the text; nothing reaches the terminal that
    // could retitle or clear it.
    EXPECT_EQ(run.out, QByteArray("Pages: 3\n^[]0;owned^G^[[2J\\x9b31m\nCaf\xc3\xa9\n"));
}

TEST_F(CliTest, UploadDumpAndDownload)
{
    // The unit starts with an image that has pager 42 in it.
    Database fixture;
    // Pager 42 with the number 4242 and common message 3 are the marks the dump below looks for in
    // the uploaded file.
    SiteBuilder(fixture).pager(42, 4242);
    fixture.image().commonMessage(3).setText(QStringLiteral("Kitchen to the bar"));
    ASSERT_TRUE(fixture.writeDatabaseFile(file("fixture.dat")));
    SimulatedUnit unit({QStringLiteral("--image"), file("fixture.dat")});
    ASSERT_TRUE(unit.started());

    // Upload reads the unit's image and saves it as site.dat, which the checks then read back as a
    // database.
    CliRun run =
        cli({QStringLiteral("--port"), unit.path(), QStringLiteral("upload"), file("site.dat")});
    ASSERT_EQ(run.exitCode, Success) << run.err.constData();
    Database uploaded;
    ASSERT_EQ(uploaded.readDatabaseFile(file("site.dat")).status, DatabaseReadResult::Read);
    // The saved image is the fixture's byte for byte, so the upload neither altered nor repaired a
    // valid image.
    EXPECT_EQ(uploaded.image().bytes(), fixture.image().bytes());

    // dump needs only the file, so no port is given.
    run = cli({QStringLiteral("dump"), file("site.dat")});
    ASSERT_EQ(run.exitCode, Success) << run.err.constData();
    const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
    const QJsonArray pagers = dump.value(QStringLiteral("pagers")).toArray();
    ASSERT_EQ(pagers.size(), 1);
    EXPECT_EQ(pagers[0].toObject().value(QStringLiteral("localId")).toInt(), 42);
    EXPECT_EQ(pagers[0].toObject().value(QStringLiteral("capcode")).toInt(), 4242);
    EXPECT_EQ(dump.value(QStringLiteral("commonMessages"))
                  .toArray()[3]
                  .toObject()
                  .value(QStringLiteral("text"))
                  .toString(),
              QStringLiteral("Kitchen to the bar"));
    // The dump lists 38 settings; the maintenance password is one the fixture never set, so its
    // value is the one a new Database's image holds.
    EXPECT_EQ(dump.value(QStringLiteral("settings")).toObject().size(), 38);
    EXPECT_EQ(dump.value(QStringLiteral("settings"))
                  .toObject()
                  .value(QStringLiteral("maintenancePassword"))
                  .toString(),
              QStringLiteral("482915"));

    // Downloading the uploaded file sends the unit one image equal to the fixture's, which closes
    // the round trip.
    run =
        cli({QStringLiteral("--port"), unit.path(), QStringLiteral("download"), file("site.dat")});
    ASSERT_EQ(run.exitCode, Success) << run.err.constData();
    const QList<QJsonObject> images = unit.events(QStringLiteral("image"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(QByteArray::fromHex(images[0].value(QStringLiteral("bytes")).toString().toLatin1()),
              QByteArray(reinterpret_cast<const char*>(fixture.image().bytes().data()),
                         ConfigurationImage::Size));
}

TEST_F(CliTest, ReadingCommandsCreateAndChangeNoFile)
{
    Database good;
    SiteBuilder(good).pager(42, 4242, "Kitchen");
    ASSERT_TRUE(good.writeDatabaseFile(file("good.dat")));
    // The names file is written beside the database as good.dat.nam, which each case below copies
    // beside its own site.dat.
    ASSERT_TRUE(good.writeNamesFile(file("good.dat")));
    QFile goodFile(file("good.dat"));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();

    // Flipping bit 0x04 of image byte 200 (file byte 201, after the leading byte) leaves the
    // stored checksum wrong for the file's bytes.
    QByteArray wrongChecksum = goodBytes;
    wrongChecksum[1 + 200] = static_cast<char>(wrongChecksum[1 + 200] ^ 0x04);
    // A value out of range under a checksum that matches the file's bytes.
    QByteArray needsRepair = goodBytes;
    // An encoding method of 3 is a value the command must repair; the checksum below is then made
    // to match, so the file reads as whole and only the value is wrong.
    needsRepair[1 + UnitSettings::encodingMethod.offset] = 3;
    // The sum is taken over the image without the leading byte, and its low and high bytes are
    // stored at 7736 and 7737 of the image, one further in the file.
    const uint16_t repairSum = byteSum(needsRepair.mid(1));
    needsRepair[1 + 7736] = static_cast<char>(repairSum & 0xFF);
    needsRepair[1 + 7737] = static_cast<char>(repairSum >> 8);

    struct Kind {
        const char* what;
        QByteArray database;
        bool withNames;
        bool readOnly;
        int exitCode;
    };
    // Each kind of database is read by both commands below, giving ten cases, each in its own
    // folder case1 to case10.
    const Kind kinds[] = {
        {"good", goodBytes, true, false, Success},
        {"no names file", goodBytes, false, false, Success},
        {"wrong checksum", wrongChecksum, true, false, DamagedDatabase},
        {"needs repair", needsRepair, true, false, Success},
        {"read-only", goodBytes, true, true, Success},
    };
    const QStringList commands{QStringLiteral("dump"), QStringLiteral("download")};

    // 0x7777 sets every read, write and execute flag of QFile::Permissions, so the unprivileged
    // user of the read-only cases can enter and read the folders, and could write there too, which
    // gives the unchanged-folder check its weight.
    QFile::setPermissions(dir_.path(), QFile::Permissions(0x7777));
    int n = 0;
    for (const Kind& kind : kinds) {
        for (const QString& command : commands) {
            SCOPED_TRACE(std::string(kind.what) + " / " + command.toStdString());
            const QString folder = dir_.filePath(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkdir(folder));
            QFile::setPermissions(folder, QFile::Permissions(0x7777));
            const QString database = folder + QStringLiteral("/site.dat");
            writeAll(database, kind.database);
            if (kind.withNames) {
                ASSERT_TRUE(QFile::copy(file("good.dat.nam"), database + QStringLiteral(".nam")));
            }
            // Read-only for everyone; the read-only kind runs as an ordinary user, since the check
            // on the folder's state means little for a user that could write the files anyway.
            const QFile::Permissions readOnly =
                QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
            if (kind.readOnly) {
                QFile::setPermissions(database, readOnly);
                QFile::setPermissions(database + QStringLiteral(".nam"), readOnly);
            }
            // The snapshot is taken after all setup, so any change it shows later was made by the
            // command.
            const QStringList before = folderState(folder);

            // Failures are collected as text rather than checked with EXPECT, so they come back
            // through problemsOf's string whether the check runs here or as the unprivileged user.
            const QString problems = problemsOf(kind.readOnly, [&]() -> QString {
                QString found;
                const auto expect = [&found](bool ok, const QString& what) {
                    if (!ok)
                        found += what + u'\n';
                };
                std::unique_ptr<SimulatedUnit> unit;
                QStringList arguments{command, database};
                // Only download talks to the unit; dump reads the file alone and gets no port.
                if (command == u"download") {
                    unit = std::make_unique<SimulatedUnit>();
                    expect(unit->started(), QStringLiteral("the unit did not start"));
                    arguments = QStringList{QStringLiteral("--port"), unit->path()} + arguments;
                }
                const CliRun run =
                    runCli(arguments, {.configFolder = dir_.filePath(QStringLiteral("config"))});
                expect(run.exitCode == kind.exitCode, QStringLiteral("exit code %1: %2")
                                                          .arg(run.exitCode)
                                                          .arg(QString::fromLocal8Bit(run.err)));
                // A database with a wrong checksum must be named as such and must not be shown as
                // a default database on stdout.
                if (kind.exitCode == DamagedDatabase) {
                    expect(run.err.contains("checksum"), QStringLiteral("no word of the checksum"));
                    expect(run.out.isEmpty(), QStringLiteral("default contents printed"));
                }
                // The dump reports the checksum stored in the file; for the needs-repair kind that
                // is the recomputed one, which matches, so checksumOk must be true.
                if (command == u"dump" && kind.exitCode == Success) {
                    const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
                    expect(dump.value(QStringLiteral("checksum")).toInt() ==
                               storedChecksum(kind.database.mid(1)),
                           QStringLiteral("not the stored checksum"));
                    expect(dump.value(QStringLiteral("checksumOk")).toBool(),
                           QStringLiteral("a matching checksum reported wrong"));
                    expect(dump.value(QStringLiteral("pagers")).toArray().size() == 1,
                           QStringLiteral("pager 42 missing"));
                }
                // What download sends must carry a checksum that matches its bytes and a repaired
                // encoding method, while the file on disk stays as it was, as the folder check
                // shows.
                if (unit && kind.exitCode == Success) {
                    const QList<QJsonObject> images = unit->events(QStringLiteral("image"));
                    expect(images.size() == 1, QStringLiteral("no image sent"));
                    if (images.size() == 1) {
                        const QByteArray sent = QByteArray::fromHex(
                            images[0].value(QStringLiteral("bytes")).toString().toLatin1());
                        expect(storedChecksum(sent) == byteSum(sent),
                               QStringLiteral("the image's checksum does not match its bytes"));
                        expect(static_cast<uint8_t>(sent[UnitSettings::encodingMethod.offset]) != 3,
                               QStringLiteral("sent unrepaired"));
                    }
                }
                // A damaged database is refused before the line is touched: the unit never hears a
                // connect.
                if (unit && kind.exitCode != Success) {
                    expect(unit->events(QStringLiteral("connect")).isEmpty(),
                           QStringLiteral("connected for a damaged database"));
                }
                return found;
            });
            EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
            // Nothing in the folder changed, not even a time: no repair was written back and no
            // temporary file was left.
            EXPECT_EQ(folderState(folder), before);
        }
    }
}

// An upload target that is not a regular file is refused before anything is sent or written, and
// the node itself is left as it was.
TEST_F(CliTest, UploadRefusesATargetThatIsNotARegularFile)
{
    SimulatedUnit unit;
    ASSERT_TRUE(unit.started());
    struct Case {
        const char* what;
        std::function<bool(const QByteArray&)> make;
    };
    const Case cases[] = {
        {"FIFO",
         [](const QByteArray& at) {
             return ::mkfifo(at.constData(), 0666) == 0;
         }},
        {"device node",
         [](const QByteArray& at) {
             // A character device node; building one usually needs root, which is why a failure to
             // build it is allowed below.
             return ::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = file(c.what);
        // A case that could not be built is skipped only for a user other than root; root must be
        // able to build both.
        if (!c.make(QFile::encodeName(target))) {
            ASSERT_NE(::geteuid(), 0u) << "could not build the case";
            continue; // device nodes need root
        }
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &before), 0);
        // The folder's listing before the command, to show afterwards that no file was created
        // beside the target.
        const QStringList listing = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);

        const CliRun run =
            cli({QStringLiteral("--port"), unit.path(), QStringLiteral("upload"), target});

        EXPECT_EQ(run.exitCode, FileProblem);
        EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.constData();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
        // Same kind of node and same device number: the upload neither replaced the node with a
        // file nor wrote through it.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden), listing);
        // Refused before the line was touched: the unit logged its own start and nothing else.
        EXPECT_EQ(unit.events().size(), 1) << run.err.constData();
    }
}

TEST_F(CliTest, AnUploadedImageIsRepairedBeforeItIsUsed)
{
    // An erased unit: every setting 0xFF.
    Database erased;
    ConfigurationImage::Bytes bytes = erased.image().bytes();
    // Every byte from answerRings up to the checksum at 7736 is set to 0xFF; the checksum bytes
    // and anything before answerRings keep the values of a new Database's image.
    std::fill(bytes.begin() + UnitSettings::answerRings.offset, bytes.begin() + 7736, 0xFF);
    QFile raw(file("erased.img"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char*>(bytes.data()), ConfigurationImage::Size);
    raw.close();
    SimulatedUnit unit({QStringLiteral("--image"), file("erased.img")});
    ASSERT_TRUE(unit.started());

    const CliRun run =
        cli({QStringLiteral("--port"), unit.path(), QStringLiteral("upload"), file("site.dat")});
    ASSERT_EQ(run.exitCode, Success) << run.err.constData();

    QFile saved(file("site.dat"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // mid(1) drops the database file's leading byte; what remains must be exactly one image.
    const QByteArray image = saved.readAll().mid(1);
    ASSERT_EQ(image.size(), ConfigurationImage::Size);
    // The repaired file holds 4 for the local ID length, 4 for the encoding method and 2 for
    // answer rings instead of 0xFF, and a checksum recomputed to match its bytes.
    EXPECT_EQ(static_cast<uint8_t>(image[UnitSettings::localIdLength.offset]), 4);
    EXPECT_EQ(static_cast<uint8_t>(image[UnitSettings::encodingMethod.offset]), 4);
    EXPECT_EQ(static_cast<uint8_t>(image[UnitSettings::answerRings.offset]), 2);
    EXPECT_EQ(storedChecksum(image), byteSum(image));
}

// Whatever the unit does after the connect, going silent, hanging up or dying, each command gives
// up within a bounded time and reports the lost unit.
TEST_F(CliTest, EveryCommandEndsSoonAfterTheUnitGoesQuietOrTheLineBreaks)
{
    constexpr int TimeoutSeconds = 1;
    Database fixture;
    ASSERT_TRUE(fixture.writeDatabaseFile(file("site.dat")));
    const QStringList commands[] = {
        {QStringLiteral("page"), QStringLiteral("--to"), QStringLiteral("5"),
         QStringLiteral("Table 4 is ready")},
        {QStringLiteral("download"), file("site.dat")},
        {QStringLiteral("upload"), file("uploaded.dat")},
        {QStringLiteral("status")},
    };
    struct Case {
        const char* what;
        QStringList unit;
        int killAfterMs; // after the unit heard the connect; -1: the unit stays
        QByteArray said;
    };
    // The unit's option values are passed as they stand; the killed unit runs with wire time, so a
    // download is still in progress when it is killed 300 ms after the connect.
    const Case faults[] = {
        {"silent",
         {QStringLiteral("--silent-after"), QStringLiteral("5")},
         -1,
         "No response from unit."},
        {"hang-up",
         {QStringLiteral("--hangup-after"), QStringLiteral("5")},
         -1,
         "The connection to the unit was lost."},
        {"killed", {QStringLiteral("--wire-time")}, 300, "The connection to the unit was lost."},
    };
    for (const Case& fault : faults) {
        for (const QStringList& command : commands) {
            // The killed-unit fault is run only against download.
            if (fault.killAfterMs >= 0 && command.first() != u"download")
                continue;
            SCOPED_TRACE(testing::Message()
                         << fault.what << " during " << command.first().toStdString());
            SimulatedUnit unit(fault.unit);
            ASSERT_TRUE(unit.started());
            QElapsedTimer clock;
            clock.start();
            // The time-out is set to 1 s for every command; the meanwhile callback waits for the
            // unit's connect and kills it killAfterMs later, or returns at once for the faults the
            // unit plays by itself.
            const CliRun run =
                cli(QStringList{QStringLiteral("--port"), unit.path(), QStringLiteral("--timeout"),
                                QString::number(TimeoutSeconds)} +
                        command,
                    {}, [&] {
                        if (fault.killAfterMs < 0)
                            return;
                        ASSERT_TRUE(unit.waitForEvents(QStringLiteral("connect"), 1));
                        QThread::msleep(static_cast<unsigned long>(fault.killAfterMs));
                        unit.kill();
                    });
            // All three faults end with NotConnected, each with its own message.
            EXPECT_EQ(run.exitCode, NotConnected);
            EXPECT_TRUE(run.err.contains(fault.said)) << run.err.constData();
            // The time-out, then at most one more for the goodbye to a unit that heard the
            // connect.
            EXPECT_LT(clock.elapsed(),
                      2 * TimeoutSeconds * 1000 + 1000 + std::max(fault.killAfterMs, 0) + 500);
            // A failed upload leaves no partly written database behind.
            EXPECT_FALSE(QFile::exists(file("uploaded.dat")));
        }
    }
}

TEST_F(CliTest, NoResponseNamesThePortTried)
{
    SimulatedUnit unit({QStringLiteral("--ignore-connect")});
    ASSERT_TRUE(unit.started());
    // What starting the command line costs on this machine now (a sanitizer build under load
    // takes a second or more), measured with a port that cannot be opened.
    QElapsedTimer clock;
    clock.start();
    // A port that cannot be opened fails with no wait for the unit, so this run's time is what
    // starting the command line costs, to be added to the bound below.
    const CliRun refused =
        cli({QStringLiteral("--port"), file("no-such-port"), QStringLiteral("--timeout"),
             QStringLiteral("0.5"), QStringLiteral("status")});
    EXPECT_EQ(refused.exitCode, PortProblem);
    // restart() returns the time so far and starts the clock again, so the next run is timed on
    // its own.
    const qint64 startMs = clock.restart();
    const CliRun run = cli({QStringLiteral("--port"), unit.path(), QStringLiteral("--timeout"),
                            QStringLiteral("0.5"), QStringLiteral("status")});
    EXPECT_EQ(run.exitCode, NotConnected);
    // The message names the port tried after the console's text, for example "No response from
    // unit. (/tmp/abc/unit)"; the whole run must finish within the start-up cost plus 500 + 1000 +
    // 500 ms.
    EXPECT_TRUE(run.err.contains("No response from unit. (" + unit.path().toLocal8Bit() + ")"))
        << run.err.constData();
    // Two tries, at the saved speed and at the online speed, each no longer than the time-out.
    EXPECT_LT(clock.elapsed(), startMs + 500 + 1000 + 500);
}

namespace {

// A site whose reports and dump run to many kilobytes, beyond the small file-size limits below.
void writeLargeSite(const QString& path)
{
    // Many pagers, each named "A pager with a long enough name" and its index, so the reports and
    // the dump grow well past a few kilobytes.
    Database site;
    SiteBuilder(site).pagers(400, 100, 1000, [](int index) {
        return QStringLiteral("A pager with a long enough name %1").arg(index);
    });
    // An ASSERT in a helper only returns from the helper; the calling test goes on, and its later
    // checks show the missing file.
    ASSERT_TRUE(site.writeDatabaseFile(path));
    ASSERT_TRUE(site.writeNamesFile(path));
}

} // namespace

// An output is written whole or not at all: never over one of the command's own inputs, however
// it is named, and an output that cannot be written is the command's failure with the exit code
// its help gives for it (5 for a file, 7 for a PDF), whatever stands in the way.
TEST_F(CliTest, AnOutputIsRefusedWhenItIsAnInputAndFailsWhenItCannotBeWritten)
{
    SimulatedUnit unit;
    ASSERT_TRUE(unit.started());
    const QString site = file("site.dat");
    writeLargeSite(site);
    // Links give the database and its names file second names; an output named through one must
    // still be seen as one of the inputs.
    ASSERT_TRUE(QFile::link(site, file("link.dat")));
    ASSERT_TRUE(QFile::link(site + QStringLiteral(".nam"), file("names-link")));
    // Apart, so that looking at the folder's files opens no FIFO.
    const QString fifo = file("special/fifo");
    ASSERT_TRUE(QDir().mkdir(file("special")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    // Earlier outputs with known contents: an output that fails must leave them exactly as they
    // were, not truncated or half replaced.
    writeAll(file("old.tsv"), "last week's export\r\n");
    writeAll(file("old.pdf"), "%PDF-1.4 last week's print");
    writeAll(file("old.dat"), "last week's upload");
    // The same file as site.dat, spelled with a ./ in the middle, so only a comparison of the
    // files themselves can see they are one.
    const QString respelled = dir_.path() + QStringLiteral("/./") + QStringLiteral("site.dat");
    // Nothing can be created in it, not even by root.
    const QString noFolder = QStringLiteral("/proc/self");
    // The limit's signal is left at its default: the command must not die of it in silence.
    const QString withLimit = QStringLiteral("ulimit -f 4; exec \"$0\" \"$@\"");
    // Each stage ends in exec "$0" "$@", so it expects the command as $0 and its arguments after
    // it; the limited stage sets a file-size limit first.
    const QString plain = QStringLiteral("exec \"$0\" \"$@\"");
    const QString port = unit.path();

    struct Case {
        QString stage;
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // The first seven cases name an input as the output: directly, as the names file, through a
    // link, respelled, or with the input itself given through a link. Then a FIFO, a folder
    // nothing can be created in, and a file-size limit under the large site's output.
    const QList<Case> cases{
        {plain, {"report", "pagers", site, "-o", site}, UsageError, "which this command reads"},
        {plain,
         {"report", "pagers", site, "-o", site + ".nam"},
         UsageError,
         "which this command reads"},
        {plain,
         {"report", "pagers", site, "-o", file("link.dat")},
         UsageError,
         "which this command reads"},
        {plain,
         {"report", "groups", site, "-o", respelled},
         UsageError,
         "which this command reads"},
        {plain,
         {"report", "alarms", file("link.dat"), "-o", site},
         UsageError,
         "which this command reads"},
        {plain, {"print", "pagers", site, "--pdf", site}, UsageError, "which this command reads"},
        {plain,
         {"print", "pagers", site, "--pdf", file("names-link")},
         UsageError,
         "this command reads"},
        {plain, {"report", "pagers", site, "-o", fifo}, FileProblem, "not a regular file"},
        {plain, {"print", "pagers", site, "--pdf", fifo}, PrintFailed, "not a regular file"},
        {plain, {"--port", port, "upload", fifo}, FileProblem, "not a regular file"},
        {plain,
         {"report", "pagers", site, "-o", noFolder + "/out.tsv"},
         FileProblem,
         "could not be written"},
        {plain,
         {"print", "pagers", site, "--pdf", noFolder + "/out.pdf"},
         PrintFailed,
         "could not be written"},
        {plain,
         {"--port", port, "upload", noFolder + "/out.dat"},
         FileProblem,
         "could not be saved"},
        {withLimit,
         {"report", "pagers", site, "-o", file("old.tsv")},
         FileProblem,
         "could not be written"},
        {withLimit,
         {"print", "pagers", site, "--pdf", file("old.pdf")},
         PrintFailed,
         "could not be written"},
        {withLimit, {"--port", port, "upload", file("old.dat")}, FileProblem, "could not be saved"},
    };
    // One snapshot before all cases: each must leave the folder exactly like this, and the FIFO,
    // being in a subfolder, is listed but never opened.
    const QStringList before = folderState(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stage + u' ' + c.arguments.join(u' ')).toStdString());
        const CliRun run =
            runCli(c.arguments, {.configFolder = dir_.filePath(QStringLiteral("config")),
                                 .shellStage = c.stage});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.constData();
        // The outputs go to files only, so nothing may appear on stdout even when the command
        // fails.
        EXPECT_TRUE(run.out.isEmpty());
        // The inputs, the earlier outputs and the folder are as they were: no half-written file
        // took a place, none was left beside it.
        EXPECT_EQ(folderState(dir_.path()), before);
    }
}

// What a command prints is its result: when stdout cannot take it all (a full disk, a closed
// stdout, a file-size limit, one of the command's own inputs), the command says so and fails.
TEST_F(CliTest, AResultThatDoesNotReachStdoutIsAFailure)
{
    SimulatedUnit unit;
    ASSERT_TRUE(unit.started());
    const QString site = file("site.dat");
    writeLargeSite(site);
    const QString port = unit.path();
    const QString out = file("out.txt");
    // For example stage("> " + out, limited) gives "ulimit -f 1; exec "$0" "$@" > out.txt"; with
    // no limit the text starts with a blank.
    const auto stage = [](const QString& redirection, const QString& limit = {}) {
        return QStringLiteral("%1 exec \"$0\" \"$@\" %2").arg(limit, redirection);
    };
    const QString limited = QStringLiteral("ulimit -f 1;");

    struct Case {
        QString stage;
        QStringList arguments;
        int exitCode;
        const char* says;
        bool connects;
    };
    // /dev/full fails every write as a full disk, and ">&-" closes stdout. status connects once
    // when stdout is /dev/full but not when it is closed, so only a closed stdout is found before
    // the unit is reached.
    const QList<Case> cases{
        {stage("> /dev/full"), {"dump", site}, FileProblem, "could not be written", false},
        {stage("> /dev/full"),
         {"report", "pagers", site},
         FileProblem,
         "could not be written",
         false},
        {stage("> /dev/full"),
         {"--port", port, "status"},
         FileProblem,
         "could not be written",
         true},
        {stage(">&-"), {"dump", site}, FileProblem, "stdout is closed", false},
        {stage(">&-"), {"report", "groups", site}, FileProblem, "stdout is closed", false},
        {stage(">&-"), {"--port", port, "status"}, FileProblem, "stdout is closed", false},
        {stage("> " + out, limited), {"dump", site}, FileProblem, "could not be written", false},
        {stage("> " + out, limited),
         {"report", "pagers", site},
         FileProblem,
         "could not be written",
         false},
        {stage(">> " + site), {"dump", site}, UsageError, "which this command reads", false},
        {stage(">> " + site + ".nam"),
         {"report", "pagers", site},
         UsageError,
         "this command reads",
         false},
    };
    const QByteArray siteBytes = readAll(site);
    const QByteArray namesBytes = readAll(site + QStringLiteral(".nam"));
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stage + u' ' + c.arguments.join(u' ')).toStdString());
        // The unit is shared by all cases, so only the connects this case adds are counted.
        const qsizetype connectsBefore = unit.events(QStringLiteral("connect")).size();
        const CliRun run =
            runCli(c.arguments, {.configFolder = dir_.filePath(QStringLiteral("config")),
                                 .shellStage = c.stage});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.constData();
        EXPECT_EQ(unit.events(QStringLiteral("connect")).size() - connectsBefore,
                  c.connects ? 1 : 0);
        // The inputs are byte for byte as before, even where the shell opened the database or its
        // names file for appending.
        EXPECT_EQ(readAll(site), siteBytes);
        EXPECT_EQ(readAll(site + QStringLiteral(".nam")), namesBytes);
    }
    // The same commands with a stdout that takes everything succeed.
    for (const QStringList& arguments :
         {QStringList{"dump", site}, QStringList{"report", "pagers", site},
          QStringList{"--port", port, "status"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CliRun run =
            runCli(arguments, {.configFolder = dir_.filePath(QStringLiteral("config")),
                               .shellStage = stage("> " + out)});
        // The same commands succeed when stdout is a plain file, which shows that the failures
        // above came from the stdout each was given.
        EXPECT_EQ(run.exitCode, Success) << run.err.constData();
        EXPECT_GT(QFileInfo(out).size(), 0);
    }
}

// A refused command line says what is wrong with it, and each command has its own help.
TEST_F(CliTest, ArgumentMessagesNameTheRealProblem)
{
    Database site;
    ASSERT_TRUE(site.writeDatabaseFile(file("site.dat")));
    const QString db = file("site.dat");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // Sort columns are matched regardless of case, with an ascending or descending direction;
    // limits far beyond any row count are taken; an unknown direction, a stray argument, unit
    // options for commands that stay offline, and a folder given as the database are refused.
    const QList<Case> cases{
        {{"report", "pagers", db, "--sort", "name:DESC"}, Success, ""},
        {{"report", "pagers", db, "--sort", "Cap Code:Asc"}, Success, ""},
        {{"report", "pagers", db, "--limit", "2147483647"}, Success, ""},
        {{"report", "pagers", db, "--limit", "99999999999999999999999"}, Success, ""},
        {{"report", "pagers", db, "--sort", "name:up"}, UsageError, "no column \"name:up\""},
        {{"report", "pagers", db, "extra"}, UsageError, "unexpected argument \"extra\""},
        {{"print", "groups", db, "extra", "--pdf", file("x.pdf")},
         UsageError,
         "unexpected argument"},
        {{"report", "pagers", db, "--port", "ttyS0"},
         UsageError,
         "--port is for the commands that talk to the unit"},
        {{"print", "pagers", db, "--timeout", "3", "--pdf", file("x.pdf")},
         UsageError,
         "--timeout is for the commands that talk to the unit"},
        {{"report", "pagers", file("missing.dat")}, FileProblem, "missing.dat does not exist"},
        {{"dump", file("missing.dat")}, FileProblem, "missing.dat does not exist"},
        {{"report", "pagers", dir_.path()},
         FileProblem,
         "could not be opened as a Tavolux database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.constData();
    }

    // Every command has a help of its own that begins with the usage line and names the command
    // with a blank on each side.
    for (const char* command : {"page", "download", "upload", "status", "dump", "diff", "firmware",
                                "voice", "serve", "report", "print"}) {
        SCOPED_TRACE(command);
        const CliRun help = cli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, Success) << help.err.constData();
        EXPECT_TRUE(help.out.startsWith("Usage: tavolux-cli ")) << help.out.constData();
        EXPECT_TRUE(help.out.contains(QByteArray(" ") + command + ' ')) << help.out.constData();
        // Only that command's lines.
        EXPECT_LT(help.out.count('\n'), 14) << help.out.constData();
    }
}

// diff as a script uses it: lines or JSON, the exit codes of diff(1), and nothing written.
TEST_F(CliTest, DiffListsWhatDiffersAndOnlyReads)
{
    // Pager 12 named "Bar 4" with the number 1234 and group 300 named "Floor" with pager 12 as its
    // one member.
    const auto site = [](Database& database) {
        SiteBuilder(database)
            .pager(12, 1234, "Bar 4", PagerRecord::AlphaNumeric)
            .group(300, "Floor", {12});
    };
    Database before;
    site(before);
    Database after;
    site(after);
    // Four changes: the pager's number, the group's name, its member removed, and answer rings
    // from 2 to 3; the diff lines and the JSON list each show four, in that order.
    after.image().pager(*after.image().findPager(12)).setCapcode(1240);
    after.names().setName(300, QStringLiteral("Upstairs"));
    after.image().group(*after.image().findGroup(300)).setMember(0, ConfigurationImage::NoLocalId);
    after.image().settings().setValue(UnitSettings::answerRings, 3);
    // A folder of their own: the settings folder beside them is no concern of diff's.
    const QString folder = file("files");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString a = folder + QStringLiteral("/a.dat");
    const QString b = folder + QStringLiteral("/b.dat");
    // Both databases are written with their names files, so the group's new name is part of what
    // diff compares.
    for (const auto& [path, database] : {std::pair{a, &before}, std::pair{b, &after}}) {
        ASSERT_TRUE(database->writeDatabaseFile(path));
        ASSERT_TRUE(database->writeNamesFile(path));
    }
    QByteArray damaged = readAll(a);
    // Flipping bit 0x10 of image byte 300 leaves the stored checksum wrong, which diff must report
    // instead of comparing.
    damaged[1 + 300] = static_cast<char>(damaged[1 + 300] ^ 0x10);
    const QString damagedFile = folder + QStringLiteral("/damaged.dat");
    writeAll(damagedFile, damaged);
    const QStringList filesBefore = folderState(folder);

    struct Case {
        QStringList arguments;
        int exitCode;
        // A case given {} leaves out this check, as for the JSON run; "" is an empty but not null
        // QByteArray, so for those cases stdout must be empty.
        QByteArray out;  // exactly, unless null
        const char* err; // contained
    };
    // Exit codes as diff(1) has them: 0 for alike, 1 for different and 2 for an argument error;
    // files that are missing or damaged keep the command line's own codes.
    const QList<Case> cases{
        {{"diff", a, a}, Success, "", ""},
        {{"diff", a, b},
         1,
         "pager 12 \"Bar 4\": cap code 1234 -> 1240\n"
         "group 300 \"Upstairs\": name \"Floor\" -> \"Upstairs\"\n"
         "group 300 \"Upstairs\": member 12 removed\n"
         "setting answerRings: 2 -> 3\n",
         ""},
        {{"diff", a, b, "--json"}, 1, {}, ""},
        {{"diff", a, folder + "/missing.dat"}, FileProblem, "", "missing.dat does not exist"},
        {{"diff", damagedFile, b}, DamagedDatabase, "", "checksum"},
        {{"diff", a}, 2, "", "two database files"},
        {{"diff", a, b, a}, 2, "", "two database files"},
        {{"diff", a, ""}, 2, "", "is empty"},
        {{"diff", a, b, "--port", "ttyS0"}, 2, "", "--port is not an option of diff"},
        {{"diff", a, b, "--bogus"}, 2, "", "bogus"},
        {{"dump", a, "--json"}, UsageError, "", "--json is not an option of dump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        if (!c.out.isNull()) {
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.constData();
        // After every case the folder is as it was, times included: diff only reads.
        EXPECT_EQ(folderState(folder), filesBefore);
    }

    const CliRun json = cli({QStringLiteral("diff"), a, b, QStringLiteral("--json")});
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.constData();
    const QJsonArray differences = document.object().value(QStringLiteral("differences")).toArray();
    // The first difference is the pager's number, with its old and new values given as strings.
    ASSERT_EQ(differences.size(), 4);
    const QJsonObject first = differences[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("section")).toString(), QStringLiteral("pagers"));
    EXPECT_EQ(first.value(QStringLiteral("field")).toString(), QStringLiteral("capcode"));
    EXPECT_EQ(first.value(QStringLiteral("before")).toString(), QStringLiteral("1234"));
    EXPECT_EQ(first.value(QStringLiteral("after")).toString(), QStringLiteral("1240"));
    const CliRun alike = cli({QStringLiteral("diff"), a, a, QStringLiteral("--json")});
    EXPECT_EQ(alike.exitCode, Success);
    EXPECT_TRUE(QJsonDocument::fromJson(alike.out)
                    .object()
                    .value(QStringLiteral("differences"))
                    .toArray()
                    .isEmpty());

    // A result that cannot reach stdout is no answer.
    const CliRun full = runCli({QStringLiteral("diff"), a, b},
                               {.configFolder = dir_.filePath(QStringLiteral("config")),
                                .shellStage = QStringLiteral("exec \"$0\" \"$@\" > /dev/full")});
    // A diff that cannot reach stdout fails as a file problem rather than answering "different"
    // with 1.
    EXPECT_EQ(full.exitCode, FileProblem) << full.err.constData();
    const CliRun ownInput = runCli({QStringLiteral("diff"), a, b},
                                   {.configFolder = dir_.filePath(QStringLiteral("config")),
                                    .shellStage = QStringLiteral("exec \"$0\" \"$@\" >> ") + b});
    // Appending stdout to an input is refused with 2, diff's code for an argument error, and the
    // folder check below shows that b got nothing appended.
    EXPECT_EQ(ownInput.exitCode, 2) << ownInput.err.constData();
    EXPECT_EQ(folderState(folder), filesBefore);
}
