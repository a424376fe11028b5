// Finding the unit among ports: the simulated unit, a silent line, a port in use and ports that
// are no serial port at all, through the finder and through tavolux-cli find.
#include "UnitFinder.h"
#include "../support/CliRunner.h"
#include "../support/PseudoTerminal.h"
#include "../support/SimulatedUnit.h"
#include "SerialPort.h"
#include "UnitSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

namespace {

using Verdict = UnitFinder::Verdict;

// Everything the far end of a pseudo-terminal has been sent so far.
QByteArray drained(const PseudoTerminal& line)
{
    return line.receive(1 << 16, 100);
}

bool exclusive(const PseudoTerminal& line)
{
    int flag = 0;
    return ::ioctl(line.slave(), TIOCGEXCL, &flag) == 0 && flag != 0;
}

// The ports of one machine: the unit among lines that never answer and lines that are in use.
class UnitFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit_.started());
        ASSERT_TRUE(silent_.isOpen());
        ASSERT_TRUE(busy_.isOpen());
        ASSERT_TRUE(held_.isOpen());
        // A terminal program that bars others from its line without a lock: root could open it.
        ASSERT_EQ(::ioctl(held_.slave(), TIOCEXCL), 0);
        ASSERT_TRUE(holder_.Open(busy_.slavePath(), 9600, 8, LineSettings::NoParity,
                                 LineSettings::OneStopBit, SerialPort::NoHandshake,
                                 SerialPort::NoFlowControl));
        QFile plain(folder_.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("not a port\n");
    }

    QString plainFile() const { return folder_.filePath(QStringLiteral("notes.txt")); }
    QString missing() const { return folder_.filePath(QStringLiteral("ttyUSB9")); }

    // The unit listens at 2400 until it is first connected.
    SimulatedUnit unit_{{QStringLiteral("--speed"), QStringLiteral("2400")}};
    PseudoTerminal silent_;
    PseudoTerminal busy_;
    SerialPort holder_; // another program's hold on busy_
    PseudoTerminal held_;
    QTemporaryDir folder_;
};

} // namespace

TEST_F(UnitFinderTest, SpeedsAreTriedSavedFirstThenOnlineThenFastestDown)
{
    const QList<uint32_t> rest{57600, 38400, 19200, 9600, 4800, 2400, 1200, 300};
    struct Case {
        uint32_t saved;
        QList<uint32_t> expected;
    } cases[] = {
        {9600, {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300}},
        {300, {300, 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200}},
        {0, QList<uint32_t>{115200} + rest},     // settings that cannot be used
        {12345, QList<uint32_t>{115200} + rest}, // a speed the window does not offer
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitFinder::speedOrder(c.saved), c.expected) << c.saved;
    // The slowest try still has time for the command and the answer on the wire.
    EXPECT_GE(UnitFinder::tryWaitMs(300), 167 + UnitFinder::AnswerMarginMs);
    EXPECT_LT(UnitFinder::tryWaitMs(300), 1000);
}

TEST_F(UnitFinderTest, FindsTheUnitAmongSilentBusyAndFalsePortsWritingNothingToThePortInUse)
{
    // A line held without a lock is known only by its exclusive flag.
    if (!held_.tellsExclusiveUse())
        GTEST_SKIP() << "this system does not tell a line's exclusive use";
    // The silent line is set as another program left it: 1200 baud, two stop bits, no echo
    // (a pseudo-terminal keeps 8 bits without parity whatever it is told).
    termios before{};
    ASSERT_EQ(::tcgetattr(silent_.slave(), &before), 0);
    ::cfsetspeed(&before, B1200);
    before.c_cflag |= CSTOPB;
    before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(::tcsetattr(silent_.slave(), TCSANOW, &before), 0);
    ASSERT_EQ(::tcgetattr(silent_.slave(), &before), 0);

    const QList<UnitFinder::PortOutcome> outcomes =
        UnitFinder::find({silent_.slavePath(), busy_.slavePath(), held_.slavePath(), unit_.path(),
                          missing(), plainFile()},
                         9600);
    const struct {
        Verdict verdict;
        uint32_t baudRate;
        int errorNumber;
    } expected[] = {
        {Verdict::Silent, 0, 0},          {Verdict::Busy, 0, EBUSY},
        {Verdict::Busy, 0, EBUSY},        {Verdict::Answered, 2400, 0},
        {Verdict::CannotOpen, 0, ENOENT}, {Verdict::CannotOpen, 0, ENOTTY},
    };
    ASSERT_EQ(outcomes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(outcomes[i].verdict, expected[i].verdict) << i;
        EXPECT_EQ(outcomes[i].baudRate, expected[i].baudRate) << i;
        EXPECT_EQ(outcomes[i].errorNumber, expected[i].errorNumber) << i;
    }
    EXPECT_EQ(outcomes[3].port, unit_.path());

    // The silent line heard the connect command at every speed; the busy one heard nothing.
    const QByteArray heard = drained(silent_);
    EXPECT_EQ(heard.count(UnitSession::connectCommand()), UnitFinder::speedOrder(9600).size());
    EXPECT_TRUE(drained(busy_).isEmpty());
    EXPECT_TRUE(drained(held_).isEmpty());
    QFile plain(plainFile());
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("not a port\n"));

    // The unit was told goodbye, and no port is left open or exclusive.
    ASSERT_TRUE(unit_.waitForEvents(QStringLiteral("disconnect"), 1));
    EXPECT_TRUE(unit_.events(QStringLiteral("disconnect"))
                    .first()
                    .value(QStringLiteral("answered"))
                    .toBool());
    EXPECT_FALSE(exclusive(silent_));
    termios after{};
    ASSERT_EQ(::tcgetattr(silent_.slave(), &after), 0);
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B1200));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    for (const QString& port : {silent_.slavePath(), unit_.path()}) {
        SerialPort again;
        EXPECT_TRUE(again.Open(port, 9600, 8, LineSettings::NoParity, LineSettings::OneStopBit,
                               SerialPort::NoHandshake, SerialPort::NoFlowControl))
            << port.toStdString();
    }
}

TEST_F(UnitFinderTest, OneDeviceUnderTwoNamesIsTriedOnceAndAStopEndsTheSearchUntried)
{
    const QString link = folder_.filePath(QStringLiteral("by-id-unit"));
    ASSERT_TRUE(QFile::link(QFileInfo(unit_.path()).canonicalFilePath(), link));
    const QList<UnitFinder::PortOutcome> outcomes = UnitFinder::find({link, unit_.path()}, 2400);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].port, link);
    EXPECT_EQ(outcomes[0].verdict, Verdict::Answered);

    const std::atomic_bool stop{true};
    for (const UnitFinder::PortOutcome& outcome :
         UnitFinder::find({silent_.slavePath(), unit_.path()}, 2400, &stop))
        EXPECT_EQ(outcome.verdict, Verdict::Stopped);
    EXPECT_TRUE(drained(silent_).isEmpty());
}

TEST_F(UnitFinderTest, TheCommandLinePrintsWhereTheUnitAnsweredOrSaysNoneDid)
{
    QTemporaryDir config;
    struct Case {
        QStringList ports;
        int exitCode;
        QByteArray out;
        QByteArray errorPart;
    } cases[] = {
        {{silent_.slavePath(), busy_.slavePath(), unit_.path()},
         Cli::Success,
         unit_.path().toLocal8Bit() + "\t2400\n",
         busy_.slavePath().toLocal8Bit() + " is in use by another program; not tried"},
        {{silent_.slavePath(), missing()},
         Cli::NotConnected,
         {},
         "no unit answered on " + silent_.slavePath().toLocal8Bit()},
        {{QStringLiteral(" ")}, Cli::UsageError, {}, "may not be empty"},
    };
    for (const Case& c : cases) {
        const CliRun run =
            runCli(QStringList{QStringLiteral("find")} + c.ports, {.configFolder = config.path()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.contains(c.errorPart)) << run.err.toStdString();
        drained(silent_);
    }
    // Only read: the settings folder is left as it was.
    EXPECT_TRUE(
        QDir(config.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
