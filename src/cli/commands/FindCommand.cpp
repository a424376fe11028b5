/*
 * Implements find: it tries each named port, or else every port the system catalogue lists, for a
 * unit that answers, and prints the port and speed of each answer on stdout. UnitFinder returns
 * one verdict per port. Busy, unopenable and silent ports are reported on stderr, and stopped ones
 * are not reported. A SIGINT and SIGTERM handler installed just before the search sets a flag that
 * UnitFinder is given, and run() then exits with 128 plus the signal number.
 */
#include "FindCommand.h"

#include "CliFiles.h"
#include "CommandLine.h"
#include "PortCatalog.h"
#include "SettingsStore.h"
#include "UnitFinder.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// Shared with the signal handler: the flag is passed to UnitFinder::find, and the signal number
// becomes part of the exit code.
std::atomic_bool interrupted{false};
volatile std::sig_atomic_t interruptingSignal = 0;

extern "C" void stopFinding(int signalNumber)
{
    interruptingSignal = signalNumber;
    interrupted = true;
}

// SIGINT and SIGTERM end the tries under way (each ends within its bound), so that no port is
// left open or exclusive.
void stopOnInterrupt()
{
    // Zero-initialised, so sa_flags has no SA_RESTART and a blocking system call interrupted by
    // the signal may return EINTR.
    struct sigaction action {};
    action.sa_handler = stopFinding;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

QStringList systemPorts()
{
    QStringList ports;
    // openName() is the name that is handed to the finder to open, one per catalogued port.
    for (const PortInfo& port : PortCatalog().ports())
        ports << port.openName();
    return ports;
}

} // namespace

FindCommand::FindCommand()
    : Command({QStringLiteral("find"),
               QStringLiteral("[PORT...]"),
               QStringLiteral(
                   "try each port (by default every serial port of this machine) with the\n"
                   "unit's connect command, at the saved speed first and then at the others;\n"
                   "print \"PORT<TAB>SPEED\" for each port where the unit answered (exit 0).\n"
                   "A port another program holds is not written to. Exit code 3 when no unit\n"
                   "answered, 2 when there is no port to try"),
               {}})
{}

std::optional<QString> FindCommand::check(const CommandLine& line)
{
    const QStringList ports = line.arguments().mid(1);
    if (ports.size() > MaxPorts)
        return QStringLiteral("find takes at most %1 ports").arg(MaxPorts);
    for (const QString& port : ports)
        if (port.trimmed().isEmpty() || port.contains(QChar(0)))
            return QStringLiteral("find: a port name may not be empty");
    return std::nullopt;
}

int FindCommand::run(const CommandLine& line)
{
    QStringList ports = line.arguments().mid(1);
    if (ports.isEmpty())
        ports = systemPorts();
    if (ports.isEmpty()) {
        Cli::fail(QStringLiteral("this machine lists no serial port; name the unit's port: "
                                 "tavolux-cli find PORT"));
        return Cli::PortProblem;
    }
    // The ports themselves are checked, so a stdout redirected to one of the ports being tried is
    // refused.
    if (const std::optional<int> refused = CliFiles::refuseStandardOutput(ports))
        return *refused;

    const PortSettings saved = SettingsStore::portSettings();
    stopOnInterrupt();
    const QList<UnitFinder::PortOutcome> outcomes =
        UnitFinder::find(ports, saved.usable() ? saved.baudRate : 0, &interrupted);

    QByteArray found;
    QStringList silent;
    for (const UnitFinder::PortOutcome& outcome : outcomes) {
        switch (outcome.verdict) {
        case UnitFinder::Verdict::Answered:
            found +=
                outcome.port.toLocal8Bit() + '\t' + QByteArray::number(outcome.baudRate) + '\n';
            break;
        case UnitFinder::Verdict::Busy:
            Cli::fail(
                QStringLiteral("%1 is in use by another program; not tried").arg(outcome.port));
            break;
        case UnitFinder::Verdict::CannotOpen:
            // ENOTTY means the path opened but is not a terminal device.
            Cli::fail(outcome.errorNumber == ENOTTY
                          ? QStringLiteral("%1 is not a serial port; not tried").arg(outcome.port)
                          : QStringLiteral("cannot open %1: %2")
                                .arg(outcome.port, qt_error_string(outcome.errorNumber)));
            break;
        case UnitFinder::Verdict::Silent:
            silent << outcome.port;
            break;
        case UnitFinder::Verdict::Stopped:
            break;
        }
    }
    // The signal check comes before the found check, so an interrupted search exits 130 or 143
    // even when some port answered, and nothing is printed on stdout.
    if (interrupted) {
        Cli::fail(QStringLiteral("ended by a signal; no port is left open"));
        return 128 + interruptingSignal;
    }
    // Only answering ports fill found, so an empty buffer means no port answered; busy or
    // unopenable ports were already reported.
    if (found.isEmpty()) {
        Cli::fail(silent.isEmpty()
                      ? QStringLiteral("no unit answered")
                      : QStringLiteral("no unit answered on %1").arg(silent.join(u", ")));
        return Cli::NotConnected;
    }
    // The answers are written as one block at the end, so a failed write gives FileProblem.
    return CliFiles::writeStandardOutput(found) ? Cli::Success : Cli::FileProblem;
}
