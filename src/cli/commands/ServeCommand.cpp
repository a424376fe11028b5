/*
 * Runs the paging gateway without a window until a termination signal arrives. check() loads the
 * gateway settings, lets --listen and --http override the SNPP and HTTP addresses, and takes
 * DBFILE from the argument or the console's saved file. run() reads the database, claims the
 * single-instance slot, opens the listeners and then the port, and starts the page pump and a
 * Connection that reconnects after pauses that double. After the event loop ends, it stops
 * retries, the pump and the listeners, waits a bounded time for the page on the line, and leaves
 * the session.
 */
#include "ServeCommand.h"

#include "BlockTransfer.h"
#include "CliFiles.h"
#include "CommandLine.h"
#include "DeviceWatcher.h"
#include "ExitCode.h"
#include "Gateway.h"
#include "PageDesk.h"
#include "PageHistory.h"
#include "PageRecorder.h"
#include "SerialPort.h"
#include "ServeEventsUntil.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "TerminationWatcher.h"
#include "UnitCommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Both options take a value; checkListenAddress turns it into a ListenAddress or a refusal.
const QCommandLineOption ListenOption(
    QStringLiteral("listen"),
    QStringLiteral("Where serve takes SNPP pages (HOST:PORT, [IPv6]:PORT or PORT on loopback)."),
    QStringLiteral("HOST:PORT"));
const QCommandLineOption HttpOption(
    QStringLiteral("http"),
    QStringLiteral("Where serve takes HTTP pages (HOST:PORT, [IPv6]:PORT or PORT on loopback)."),
    QStringLiteral("HOST:PORT"));

// The page pump's period, the window's own.
constexpr int PumpIntervalMs = 50;

// One line on stderr for each thing that happens to the service.
void sayEvent(const QString& text)
{
    // Flushed at once, so each event line is out as soon as it happens.
    std::fprintf(stderr, "tavolux-cli: serve: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The unit kept connected: a connect at once, and after every failure or loss another after a
// pause that doubles up to its last.
class Connection : public QObject {
public:
    explicit Connection(Unit& unit)
        : unit_(unit)
    {
        // What the host reports piles up in heard_ until heardText() empties it into the next
        // event line, so each note is printed once.
        unit_.host.setHeard([this](const QString& text) { heard_ << text; });
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, &Connection::tryConnect);
        connect(&unit_.session, &UnitSession::onlineChanged, this, [this](bool online) {
            // A drop after end() belongs to the service leaving and is not treated as a loss to
            // retry.
            if (!online && !ending_)
                lost(heardText());
        });
        // An adapter plugged in again (its by-id link back, a simulated unit's link made anew)
        // is tried at once rather than at the end of a pause that may have grown long.
        connect(&devices_, &DeviceWatcher::devicesChanged, this, [this] {
            // Acts only while a retry is waiting: while connected, or after end() has stopped the
            // timer, a device change does nothing.
            if (retry_.isActive() && QFileInfo::exists(portName())) {
                sayEvent(QStringLiteral("%1 is back; connecting").arg(portName()));
                retry_.stop();
                retryMs_ = ServeCommand::FirstRetryMs;
                tryConnect();
            }
        });
        devices_.setFolders({DeviceWatcher::folderOf(portName())});
    }

    void tryConnect()
    {
        // The attempt is judged by isOnline() right after the call; success resets the pause to
        // its first length.
        unit_.session.ConnectCommand();
        if (unit_.session.isOnline()) {
            retryMs_ = ServeCommand::FirstRetryMs;
            const QString notes = heardText();
            sayEvent(QStringLiteral("connected to the unit on %1%2")
                         .arg(portName(),
                              notes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notes)));
            return;
        }
        // The pause printed is the one scheduleRetry is about to start, because the doubling
        // happens only after the timer is started; integer division prints a pause under a second
        // as 0 s.
        sayEvent(QStringLiteral("no connection to the unit on %1 (%2); retrying in %3 s")
                     .arg(portName(), heardText())
                     .arg(retryMs_ / 1000));
        scheduleRetry();
    }

    // No more retries: the service is leaving.
    void end()
    {
        // Set first, so that a later drop to offline is not taken for a loss that needs a retry.
        ending_ = true;
        retry_.stop();
        devices_.setFolders({});
    }

private:
    void lost(const QString& why)
    {
        // A loss starts again from the shortest pause, however long the pauses had grown before
        // the unit was connected.
        retryMs_ = ServeCommand::FirstRetryMs;
        sayEvent(QStringLiteral("lost the unit on %1 (%2); retrying in %3 s")
                     .arg(portName(), why.isEmpty() ? BlockTransfer::lineLostText() : why)
                     .arg(retryMs_ / 1000));
        scheduleRetry();
    }

    void scheduleRetry()
    {
        retry_.start(retryMs_);
        // With, say, a first pause of 1 s and a last of 8 s, the failures wait 1, 2, 4, 8, 8 s in
        // turn.
        retryMs_ = std::min(retryMs_ * 2, ServeCommand::LastRetryMs);
    }

    // std::exchange empties heard_ and returns its texts joined by spaces; an empty list gives an
    // empty string.
    QString heardText() { return std::exchange(heard_, {}).join(u' '); }
    QString portName() const { return unit_.session.port()->GetName(); }

    Unit& unit_;
    QStringList heard_;
    QTimer retry_;
    DeviceWatcher devices_;
    int retryMs_ = ServeCommand::FirstRetryMs;
    bool ending_ = false;
};

// When the option is absent, on and address keep the loaded settings; a valid value turns that
// listener on and replaces its address.
std::optional<QString> checkListenAddress(const CommandLine& line, const QCommandLineOption& option,
                                          bool& on, ListenAddress& address)
{
    if (!line.parser().isSet(option))
        return std::nullopt;
    const std::optional<ListenAddress> parsed = ListenAddress::parse(line.parser().value(option));
    if (!parsed)
        return QStringLiteral(
                   "--%1 takes HOST:PORT, [IPv6]:PORT or PORT, with a port of 1 to 65535")
            .arg(option.names().first());
    on = true;
    address = *parsed;
    return std::nullopt;
}

} // namespace

ServeCommand::ServeCommand()
    : Command({QStringLiteral("serve"),
               QStringLiteral("[--listen HOST:PORT] [--http HOST:PORT] [DBFILE]"),
               QStringLiteral("run the paging gateway without a window until SIGTERM or SIGINT:\n"
                              "keep the unit connected, reconnecting when the line breaks, and\n"
                              "page DBFILE's pagers and groups (by default the database the\n"
                              "console used last) for page on this machine, SNPP and HTTP"),
               {UnitCommand::PortOption, ListenOption, HttpOption, UnitCommand::TimeoutOption}})
{}

std::optional<QString> ServeCommand::check(const CommandLine& line)
{
    if (const std::optional<QString> refusal = line.refuseOptionsOnlyFor(QStringLiteral("page")))
        return refusal;
    // Entry 0 is not counted as a DBFILE, so at most one DBFILE is allowed.
    if (line.arguments().size() > 2)
        return QStringLiteral("serve takes one DBFILE at most; see --help");
    // Settings are loaded before the options are read so the command line overrides them; run()
    // uses gatewaySettings_ exactly as left here.
    gatewaySettings_ = GatewaySettings::load();
    if (const std::optional<QString> refusal =
            checkListenAddress(line, ListenOption, gatewaySettings_.snppOn, gatewaySettings_.snpp))
        return refusal;
    if (const std::optional<QString> refusal =
            checkListenAddress(line, HttpOption, gatewaySettings_.httpOn, gatewaySettings_.http))
        return refusal;
    // With no argument the console's saved file is used, and a missing setting becomes an empty
    // string, which is refused just below.
    databaseFile_ = line.arguments().size() == 2
                        ? line.arguments()[1]
                        : SettingsStore::text(SettingsStore::SaveFile).value_or(QString());
    if (databaseFile_.isEmpty())
        return QStringLiteral("serve needs a DBFILE: none is given and the console has not "
                              "saved one");
    return std::nullopt;
}

int ServeCommand::run(const CommandLine& line)
{
    PortSettings settings = SettingsStore::portSettings();
    // --port replaces only the port of the stored settings.
    if (!line.port().isEmpty())
        settings.port = line.port();
    Unit unit(settings, line.answerTimeoutMs());
    // The database is read before the single-instance slot is claimed, so a bad DBFILE fails
    // without taking that slot.
    if (const std::optional<int> refused = CliFiles::readDatabase(unit.database, databaseFile_))
        return *refused;
    // The user's one console: a console or another serve would fight this one for the port.
    SingleInstance instance;
    instance.answerAsService();
    if (!instance.tryBecomePrimary()) {
        Cli::fail(QStringLiteral("a console or another serve is already running for this user; "
                                 "it holds the unit, and page finds it"));
        return Cli::PortProblem;
    }
    TerminationWatcher termination;
    // Pages from this machine's command line come over the local socket; SNPP and HTTP from the
    // listeners that the settings or the command line turn on. A gateway that cannot listen
    // where it was told to is no gateway: it ends before it takes the port.
    Gateway gateway(unit.session, unit.database.image());
    // Listeners are opened before openPort, so a bad address ends the command before the port is
    // touched; every problem is printed, not just the first.
    if (const QStringList problems = gateway.apply(gatewaySettings_); !problems.isEmpty()) {
        for (const QString& problem : problems)
            Cli::fail(QStringLiteral("cannot listen: ") + problem);
        return Cli::PortProblem;
    }
    // As the settings window warns: facing the network with nobody allowed in pages no one.
    if (gatewaySettings_.snppOn && !gatewaySettings_.snpp.isLoopback() &&
        gatewaySettings_.logins.isEmpty())
        sayEvent(QStringLiteral("SNPP listens on %1 with no login: other machines cannot page")
                     .arg(gatewaySettings_.snpp.text()));
    // Like the SNPP warning above, this only warns; the listener stays open.
    if (gatewaySettings_.httpOn && !gatewaySettings_.http.isLoopback() &&
        gatewaySettings_.tokens.isEmpty())
        sayEvent(QStringLiteral("HTTP listens on %1 with no token: other machines cannot page")
                     .arg(gatewaySettings_.http.text()));
    if (const std::optional<int> failed = openPort(unit))
        return *failed;

    PageDesk& desk = gateway.desk();
    // Pages from the local socket go to the desk from here on; it is cleared again before the
    // gateway closes.
    instance.setPageDesk(&desk);
    PageHistory history;
    QObject::connect(&history, &PageHistory::problem, [](const QString& message) {
        sayEvent(QStringLiteral("page history: ") + message);
    });
    history.setRetentionDays(
        SettingsStore::integer(SettingsStore::HistoryKeepDays, PageHistory::DefaultKeepDays));
    // The recorder gets the database's names as they stand now; the database is not re-read while
    // serving.
    PageRecorder recorder(unit.session, history, PageRecorder::namesIn(unit.database));

    QTimer pump;
    // The pump calls PumpPages every 50 ms for as long as the event loop runs.
    QObject::connect(&pump, &QTimer::timeout, &unit.session, &UnitSession::PumpPages);
    pump.start(PumpIntervalMs);
    Connection connection(unit);
    // The first attempt is made at once; a failure schedules the retries.
    connection.tryConnect();

    int signalNumber = 0;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested,
                     [&signalNumber](int number) {
                         // Only the first signal is kept and ends the loop; later ones leave the
                         // recorded number as it is.
                         if (signalNumber == 0) {
                             signalNumber = number;
                             QCoreApplication::exit(0);
                         }
                     });
    QCoreApplication::exec();

    // The page on the line is let finish; the ones still waiting are answered as dropped.
    sayEvent(QStringLiteral("ending on signal %1 after the page on the line").arg(signalNumber));
    // Retries end first, so the shutdown below is not taken for a lost line; then the pump stops
    // and the desk is cleared before the gateway closes.
    connection.end();
    pump.stop();
    instance.setPageDesk(nullptr);
    gateway.close();
    // Waits until no page is busy or the page time limit runs out; the result is ignored, so Leave
    // follows either way.
    static_cast<void>(serveEventsUntil(
        [&unit] { return !unit.session.isPageBusy(); },
        QDeadlineTimer(UnitSession::pageTimeLimitMs(unit.session.answerTimeoutMs()))));
    unit.session.Leave();
    sayEvent(QStringLiteral("ended"));
    // An ending by signal is reported as success.
    return Cli::Success;
}
