// Runs tavolux-cli find over the simulated unit among silent and busy pseudo-terminals, as a
// machine with several serial ports looks to it, and prints how long the search takes.
#include "../support/ChildProcess.h"
#include "../support/PseudoTerminal.h"

#include "SerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int SilentPorts = 4;
constexpr int Rounds = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With Rounds at 5 the sorted times have indexes 0 to 4, so index 5 / 2 = 2 is the third
    // fastest; with an even count this takes the upper of the two middle values.
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH-TO-tavolux-unitsim PATH-TO-tavolux-cli\n", argv[0]);
        return 1;
    }
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    // The unit listens at a slow speed that is neither the saved one nor the first tried.
    ChildProcess unit(QString::fromLocal8Bit(argv[1]),
                      {QStringLiteral("--link"), link, QStringLiteral("--speed"),
                       QStringLiteral("1200"), QStringLiteral("--reset-speed-on-disconnect")});
    // The ports are only set up once the unit's first line says "unit on", so find never races a
    // link that does not exist yet.
    if (!unit.started() || !unit.readLine().contains("unit on")) {
        std::fprintf(stderr, "the simulated unit did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<PseudoTerminal>> silent;
    QStringList ports;
    for (int i = 0; i < SilentPorts; ++i) {
        silent.push_back(std::make_unique<PseudoTerminal>());
        ports << silent.back()->slavePath();
    }
    PseudoTerminal busy;
    SerialPort holder(busy.slavePath(), 9600, 8, 0, 0, 1, 1);
    // The unit's link is added last, after the four silent lines and the busy one.
    ports << busy.slavePath() << link;

    std::vector<double> seconds;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // XDG_CONFIG_HOME points at the temporary directory, so every round reads and writes the
        // same configuration there and not the user's own.
        ChildProcess find(QString::fromLocal8Bit(argv[2]), QStringList{QStringLiteral("find")} + ports,
                          {QStringLiteral("XDG_CONFIG_HOME=") + dir.path()});
        // The measured time includes starting the process and waiting up to 30000 ms for it to
        // end.
        const int code = find.wait(30000);
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        // A round only counts as found when find exits with 0 and its output begins with the
        // unit's link path.
        if (code != 0 || !find.standardOutput().startsWith(link.toLocal8Bit())) {
            std::fprintf(stderr, "find did not find the unit (exit code %d): %s\n", code,
                         find.standardError().constData());
            return 1;
        }
        // Empties up to 1 << 16 = 65536 bytes from each silent line between rounds.
        for (const auto& line : silent)
            line->receive(1 << 16, 0);
    }
    // SilentPorts + 2 is 4 silent lines plus the busy one and the unit, 6 ports.
    std::printf("tavolux-cli find over %d ports (the unit at 1200 baud, %d silent, 1 busy), %d "
                "rounds\n",
                SilentPorts + 2, SilentPorts, Rounds);
    std::printf("  median %.3f s, slowest %.3f s (goal: under 2 s)\n", median(seconds),
                *std::max_element(seconds.begin(), seconds.end()));
    return 0;
}
