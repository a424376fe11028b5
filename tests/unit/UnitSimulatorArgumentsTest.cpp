// The simulated unit refuses a value it cannot use instead of reading it as 0 and quietly
// simulating something other than the test asked for.
#include "../support/ChildProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each case starts the unit with one option it cannot use and expects it to quit with code 1 or 2,
// name the problem on standard error and leave no link behind.
TEST(UnitSimulatorArguments, ValuesItCannotUseAreRefusedBeforeTheLineIsMade)
{
    // The arguments go after --link; said only has to appear somewhere in standard error, so the
    // start of a longer message is enough.
    struct Case {
        QStringList arguments;
        const char* said;
    };
    const Case cases[] = {
        {{"extra"}, "unexpected argument \"extra\""},
        {{"--speed", "0"}, "--speed takes a whole number from 1"},
        {{"--speed", "fast"}, "--speed takes a whole number from 1"},
        {{"--silent-after", "-1"}, "--silent-after takes a whole number from 0"},
        {{"--hangup-after", "99999999999"}, "--hangup-after takes a whole number from 0"},
        {{"--replug-after", "600001"}, "--replug-after takes a whole number from 0 to 600000"},
        {{"--power-on-after", "soon"}, "--power-on-after takes a whole number from 0"},
        {{"--fault-type", "0"}, "--fault-type takes a whole number from 1 to 255"},
        {{"--loader-garbage", "0"}, "--loader-garbage takes a whole number from 1"},
        {{"--loader-nak", "a:b"}, "--loader-nak takes L or L:N"},
        {{"--loader-nak", "2:0"}, "--loader-nak takes L or L:N"},
        {{"--exit-after", "page:x"}, "--exit-after takes EVENT or EVENT:N"},
        {{"--flash-range", "20-10"}, "--flash-range takes LOW-HIGH in hex"},
        {{"--refuse-length", "f7"}, "--refuse-length takes f9 or f8"},
        {{"--nak-checksum", "twice"}, "--nak-checksum once or always"},
        {{"--seed", "x"}, "--seed a number"},
        {{"--fault-rate", "1.5"}, "--fault-rate takes 0 to 1"},
        {{"--turnaround-delay", "-1"}, "--turnaround-delay takes a whole number from 0 to 1000"},
        {{"--turnaround-delay", "1001"}, "--turnaround-delay takes a whole number from 0 to 1000"},
        {{"--turnaround-delay", "x"}, "--turnaround-delay takes a whole number from 0 to 1000"},
    };
    // All cases share one link path in a fresh folder, so a link left by one case would also fail
    // the cases after it.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    for (const Case& c : cases) {
        // Failures are labelled with the case's arguments, for example "--speed 0".
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        ChildProcess unit(QStringLiteral(TAVOLUX_UNITSIM),
                          QStringList{QStringLiteral("--link"), link} + c.arguments);
        ASSERT_TRUE(unit.started());
        const int exitCode = unit.wait(5000);
        // Exit codes 1 and 2 both count as a refusal; any other code fails the case.
        EXPECT_TRUE(exitCode == 1 || exitCode == 2) << exitCode;
        EXPECT_TRUE(unit.standardError().contains(c.said)) << unit.standardError().constData();
        // The link is made only once the arguments are taken, so a refused start must not leave
        // one.
        EXPECT_FALSE(QFileInfo::exists(link));
    }
}

// Both ends of the --turnaround-delay range, 0 and 1000, must start the unit; 1000 is also tried
// together with --wire-time.
TEST(UnitSimulatorArguments, ValuesAtTheEndsOfTheirRangeAreTaken)
{
    const QStringList cases[] = {
        {"--turnaround-delay", "0"},
        {"--turnaround-delay", "1000", "--wire-time"},
    };
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        ChildProcess unit(QStringLiteral(TAVOLUX_UNITSIM),
                          QStringList{QStringLiteral("--link"), link} + arguments);
        ASSERT_TRUE(unit.started());
        // The "unit on" line and a symlink at the link path show the unit started with the value.
        EXPECT_TRUE(unit.readLine().contains("unit on"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // On SIGTERM the unit must exit with 0 and remove its link.
        unit.signal(SIGTERM);
        EXPECT_EQ(unit.wait(5000), 0) << unit.standardError().constData();
        EXPECT_FALSE(QFileInfo::exists(link));
    }
}
