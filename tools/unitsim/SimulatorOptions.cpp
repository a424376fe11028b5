/*
 * Turns the command line into UnitSimulator::Options through a table of rows, each pairing a
 * QCommandLineOption for the parser and the help with an Apply function that writes the option's
 * value into the options or returns a refusal text. The helpers flag, text, number and custom
 * build the rows, and number and most custom rows check the value before storing it. readOptions
 * registers every row with a QCommandLineParser and lets process handle --help and unknown
 * options. It then refuses positional arguments with code 1 and applies the rows in table order,
 * stopping at the first refusal with code 2. Rows that have a default value are applied even when
 * the option is absent, so their defaults pass through the same checks as given values.
 */
#include "SimulatorOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstdio>
#include <functional>

namespace {

// Given to the parser as the application description, so --help prints it above the option list.
const char* const Description = R"(Plays the Tavolux unit on the far side of a pseudo-terminal.

The unit listens at one line speed at a time: --speed at first, 115200 baud once it has answered
a connect command (0xAA 0xBA 0xCA 0xDA), and still 115200 after a disconnect (0xAA 0xBA 0xCA 0xDB)
unless --reset-speed-on-disconnect is given. It answers both link commands with 0xA6, and only
when the line speed the program set (read from the master side) is the one it listens at: bytes
at any other speed are noise to it and are ignored.

Blocks (type, 24-bit length high byte first, data, 16-bit sum of the data high byte first):
  type 2  configuration image from the program: 7738 bytes (else 0xF9); kept, and sent back
          by the next type 3 request
  type 4  page record: 1 to 1024 bytes (else 0xF9); recorded
  type 5  voice prompt block: 1 byte to 8 MiB (empty 0xF9, larger 0xF8); recorded
  type 3  the unit's configuration image (the defaults, or --image)
  type 8  a status text of the unit's own: pages received, a request counter, the time
For blocks it receives, the unit answers the length with ACK, sends 0xF6 after every 64 data
bytes that are followed by more, and answers the checksum with ACK or NAK. For blocks it sends,
it waits for the program's ACK after the length and after the checksum. A block that stalls for
a second is dropped and the unit waits for the next command; so is a block in which the unit
fell silent, a second after it did, whatever the program sends meanwhile. Voice prompt blocks
are logged with their prompt table ((offset, length) of each of the six prompts).

With --boot-loader the unit starts switched off and hears nothing until it is switched on
(--power-on-after, or the signal SIGUSR1). Its boot loader then listens at 115200 baud: it
answers the call "@&$" with '?', and each Intel HEX record (sent without a line end) with '~',
'-' for a bad checksum or malformed record, '%' for data outside --flash-range, and '@' for the
end record, after which the unit is back to normal. Every record received is logged.)";

using Options = UnitSimulator::Options;
// Takes an option's value into the options; the refusal when the value cannot be used.
using Apply = std::function<std::optional<QString>(const QString& value, Options& options)>;

// One option: what the help says of it, and what it sets.
struct OptionRow {
    QCommandLineOption option;
    // Called by readOptions with the parsed value; flag rows get an empty value and ignore it.
    Apply apply;
};

// Parses the text as a 64-bit integer and accepts it only within low to high, so the cast to int
// is exact whenever high fits in an int, as every caller's bound does; with 0 to 1000, "70000"
// gives nullopt, and so does "12abc", which fails the parse.
std::optional<int> wholeNumber(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// Shared by the number rows and --speed; the text names the option with its dashes and the
// accepted bounds.
QString wholeNumberRefusal(const QString& name, qint64 low, qint64 high)
{
    return QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(low).arg(high);
}

// Row for an option without a value: readOptions applies it only when the option is given, and
// applying it sets the bool member to true.
OptionRow flag(const char* name, const char* description, bool Options::*member)
{
    return {QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description)),
            [member](const QString&, Options& options) -> std::optional<QString> {
                options.*member = true;
                return std::nullopt;
            }};
}

// Row whose value is stored unchanged, with no check; an empty value is stored as empty.
OptionRow text(const char* name, const char* description, const char* valueName,
               QString Options::*member)
{
    return {QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                               QString::fromLatin1(valueName)),
            [member](const QString& value, Options& options) -> std::optional<QString> {
                options.*member = value;
                return std::nullopt;
            }};
}

// Row for an integer option; the lambda captures the name and bounds by value because the row
// outlives this call, and a refused value leaves the member untouched.
OptionRow number(const char* name, const char* description, const char* valueName,
                 int Options::*member, qint64 low, qint64 high)
{
    const QString optionName = QString::fromLatin1(name);
    return {QCommandLineOption(optionName, QString::fromUtf8(description),
                               QString::fromLatin1(valueName)),
            [=](const QString& value, Options& options) -> std::optional<QString> {
                const std::optional<int> read = wholeNumber(value, low, high);
                if (!read)
                    return wholeNumberRefusal(optionName, low, high);
                options.*member = *read;
                return std::nullopt;
            }};
}

// Row with its own Apply; a defaultValue makes the parser report that value when the option is
// absent, and readOptions then applies it like a given one, as with --speed 9600 and --seed 1.
OptionRow custom(const char* name, const char* description, const char* valueName, Apply apply,
                 const char* defaultValue = nullptr)
{
    QCommandLineOption option(QString::fromLatin1(name), QString::fromUtf8(description),
                              QString::fromLatin1(valueName));
    if (defaultValue)
        option.setDefaultValue(QString::fromLatin1(defaultValue));
    return {option, std::move(apply)};
}

// Loads --image: a file of exactly ConfigurationImage::Size bytes is taken as it is, while a
// longer file whose first byte is 5 has that byte skipped and the next Size bytes taken, with any
// remainder ignored; an unreadable file or any other size is refused.
std::optional<QString> readImage(const QString& path, Options& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(file.fileName());
    QByteArray bytes = file.readAll();
    // A file of Size + 1 bytes or more that starts with 5 becomes bytes 1 to Size, but a file of
    // exactly Size bytes is kept whole even when its first byte is 5, because the size test comes
    // first.
    if (bytes.size() >= ConfigurationImage::Size + 1 && bytes[0] == 5)
        bytes = bytes.mid(1, ConfigurationImage::Size);
    if (bytes.size() != ConfigurationImage::Size)
        return QStringLiteral("%1 is not a configuration image").arg(file.fileName());
    // Filled from exactly Size bytes, as checked above.
    ConfigurationImage::Bytes raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    options.image = raw;
    return std::nullopt;
}

// EVENT or EVENT:N, N from 1; a bare EVENT is its first time.
std::optional<std::pair<QString, int>> eventCount(const QString& value)
{
    // Only the shape is checked here; the name part is taken as written, even when it is empty.
    const QStringList parts = value.split(u':');
    // A bare EVENT counts as 1; with a colon the count must be a whole number from 1, so "page:3"
    // gives ("page", 3), while "page:0", "page:" and "a:b:c" are refused.
    const std::optional<int> count = parts.size() > 1 ? wholeNumber(parts[1], 1, INT_MAX) : 1;
    if (parts.size() > 2 || !count)
        return std::nullopt;
    return std::pair{parts[0], *count};
}

// The options in the order of the help, the boot loader's first.
QList<OptionRow> optionTable()
{
    // Refusal texts shared by each pair of rows that names them, captured by value in those rows'
    // lambdas.
    const QString lengthAndNaks =
        QStringLiteral("--refuse-length takes f9 or f8, --nak-checksum once or always");
    const QString rateAndSeed = QStringLiteral("--fault-rate takes 0 to 1, --seed a number");
    // readOptions applies the rows in this order, and each row writes members that no other row
    // writes, so the order decides only which refusal is reported first.
    return {
        flag("boot-loader", "Start switched off, with the boot loader waiting for power-on.",
             &Options::bootLoader),
        number("power-on-after", "Switch on after MS milliseconds.", "MS", &Options::powerOnAfterMs,
               0, INT_MAX),
        custom("flash-range",
               "Addresses the loader may program, in hex (LOW-HIGH); others get '%'.", "LOW-HIGH",
               [](const QString& value, Options& options) -> std::optional<QString> {
                   // "8000-FFFF" gives 0x8000 to 0xFFFF, while "FFFF-8000" or a single number is
                   // refused; a refusal can leave parsed halves in the members, but readOptions
                   // then returns 2 and discards the options.
                   const QStringList range = value.split(u'-');
                   bool lowOk = false;
                   bool highOk = false;
                   // Without exactly two parts neither ok flag is set, so the check below refuses
                   // the value.
                   if (range.size() == 2) {
                       options.flashLow = range[0].toUInt(&lowOk, 16);
                       options.flashHigh = range[1].toUInt(&highOk, 16);
                   }
                   if (!lowOk || !highOk || options.flashLow > options.flashHigh)
                       return QStringLiteral("--flash-range takes LOW-HIGH in hex");
                   return std::nullopt;
               }),
        custom("loader-nak", "Answer record L with '-' N times.", "L:N",
               [](const QString& value, Options& options) -> std::optional<QString> {
                   // Reuses eventCount for the L[:N] shape and then requires L to be a whole
                   // number from 1: "12" answers record 12 with '-' once, and "12:3" answers it
                   // three times.
                   const std::optional<std::pair<QString, int>> lineAndCount = eventCount(value);
                   const std::optional<int> line =
                       lineAndCount ? wholeNumber(lineAndCount->first, 1, INT_MAX) : std::nullopt;
                   if (!line)
                       return QStringLiteral("--loader-nak takes L or L:N, both from 1");
                   options.loaderNakLine = *line;
                   options.loaderNakCount = lineAndCount->second;
                   return std::nullopt;
               }),
        number("loader-garbage",
               "Answer record L once with a byte the dialogue does not know, then wait for a new "
               "call.",
               "L", &Options::loaderGarbageLine, 1, INT_MAX),
        number("loader-dead-after", "Answer record L with XOFF and its answer, then never again.",
               "L", &Options::loaderDeadAfterLine, 1, INT_MAX),
        flag("loader-xon-xoff", "Send XOFF and XON before every answer.", &Options::loaderXonXoff),
        flag("loader-accept-end", "Answer the end record with '~' before its '@'.",
             &Options::loaderAcceptEnd),
        text("link", "Link the port to PATH (the console opens PATH).", "PATH", &Options::linkPath),
        custom(
            "speed", "Speed the unit listens at first (9600).", "BAUD",
            [](const QString& value, Options& options) -> std::optional<QString> {
                // The bound of 4000000 keeps the int from wholeNumber within uint32_t; the default
                // "9600" is checked here too.
                const std::optional<int> speed = wholeNumber(value, 1, 4000000);
                if (!speed)
                    return wholeNumberRefusal(QStringLiteral("speed"), 1, 4000000);
                options.speed = static_cast<uint32_t>(*speed);
                return std::nullopt;
            },
            "9600"),
        flag("reset-speed-on-disconnect", "Go back to --speed after answering a disconnect.",
             &Options::resetSpeedOnDisconnect),
        flag("ignore-connect", "Never answer a connect.", &Options::ignoreConnect),
        flag("ignore-disconnect", "Never answer a disconnect.", &Options::ignoreDisconnect),
        flag("deaf", "Never read the line, so that what the program sends piles up.",
             &Options::deaf),
        flag("wire-time", "Take as long as the bytes take on a real line at the current speed.",
             &Options::wireTime),
        number("turnaround-delay",
               "Hold what the unit sends until MS milliseconds after the first byte of each burst "
               "was ready, then pass all of it on, as a USB adapter holds what it received until "
               "its latency timer runs out (16 ms on an FTDI chip unless lowered). With "
               "--wire-time the bytes cross the wire first. A hang-up loses what the adapter "
               "still holds, as pulling it out would.",
               "MS", &Options::turnaroundDelayMs, 0, 1000),
        text("log",
             "Append what the unit receives, as JSON lines, to FILE. A block's entry also says "
             "how late the unit put its own bytes of that exchange on the line after their "
             "moment (\"late\": runs of bytes, mean and most microseconds).",
             "FILE", &Options::logPath),
        custom("image", "Start with this configuration image (a database file or 7738 raw bytes).",
               "FILE", readImage),
        custom("exit-after",
               "Exit after EVENT (connect, disconnect, page, image, voice, upload, status), or "
               "after its N-th time with EVENT:N.",
               "EVENT[:N]",
               [](const QString& value, Options& options) -> std::optional<QString> {
                   const std::optional<std::pair<QString, int>> event = eventCount(value);
                   if (!event)
                       return QStringLiteral("--exit-after takes EVENT or EVENT:N");
                   options.exitAfterEvent = event->first;
                   options.exitAfterCount = event->second;
                   return std::nullopt;
               }),
        number("fault-type", "Make the faults below only in blocks of this type.", "TYPE",
               &Options::faultType, 1, 255),
        custom("refuse-length", "Answer the length of blocks sent to the unit with f9 or f8.",
               "f9|f8",
               [=](const QString& value, Options& options) -> std::optional<QString> {
                   // Case is ignored, so "F8" is accepted; the stored value is the byte the unit
                   // answers the length with.
                   const QString refusal = value.toLower();
                   if (refusal != u"f8" && refusal != u"f9")
                       return lengthAndNaks;
                   options.refuseLength = refusal == u"f8" ? 0xF8 : 0xF9;
                   return std::nullopt;
               }),
        custom("nak-checksum", "NAK good checksums: once, or always.", "once|always",
               [=](const QString& value, Options& options) -> std::optional<QString> {
                   if (value != u"once" && value != u"always")
                       return lengthAndNaks;
                   // once stores 1 and always stores -1; UnitSimulator starts naksLeft_ from this
                   // value and counts it down only while it is above zero.
                   options.nakChecksum = value == u"always" ? -1 : 1;
                   return std::nullopt;
               }),
        number("upload-length", "Announce this length for the configuration image it sends.", "N",
               &Options::uploadLength, 0, INT_MAX),
        flag("corrupt-checksum", "Send a wrong checksum with the blocks it sends.",
             &Options::corruptChecksum),
        number("silent-after", "Fall silent after N data bytes of a block.", "N",
               &Options::silentAfter, 0, INT_MAX),
        flag("garbage", "Send bytes the protocol does not know before its answers.",
             &Options::garbage),
        number("hangup-after",
               "Hang up the line after N data bytes of a block, and exit (see --replug-after).",
               "N", &Options::hangupAfter, 0, INT_MAX),
        number("replug-after",
               "After the hang-up of --hangup-after, do not exit: remove the link, as when the "
               "unit's USB adapter is pulled, and make a new line at the same link MS "
               "milliseconds later, as when it is plugged in again. The unit keeps listening at "
               "the speed it had, and hangs up only once.",
               "MS", &Options::replugAfterMs, 0, 600000),
        custom("status-text",
               "Answer status requests with TEXT (Latin-1) instead of the unit's own.", "TEXT",
               [](const QString& value, Options& options) -> std::optional<QString> {
                   // Any text is accepted, even an empty one, and because the member is optional
                   // an empty text still replaces the unit's own; toLatin1 turns characters
                   // outside Latin-1 into '?'.
                   options.statusText = value.toLatin1();
                   return std::nullopt;
               }),
        custom("fault-rate",
               "Give each block this chance (0 to 1) of one fault drawn at random: a NAK (a wrong "
               "checksum in the blocks it sends), a refused length, silence, garbage or a "
               "hang-up, after which the unit comes back on a new line at the same link. Each "
               "fault is logged. Instead of the fault options above.",
               "P",
               [=](const QString& value, Options& options) -> std::optional<QString> {
                   bool ok = false;
                   options.faultRate = value.toDouble(&ok);
                   if (!ok || options.faultRate < 0 || options.faultRate > 1)
                       return rateAndSeed;
                   return std::nullopt;
               }),
        custom(
            "seed", "Seed of the random faults (1); the same seed makes the same faults.", "S",
            [=](const QString& value, Options& options) -> std::optional<QString> {
                bool ok = false;
                // Any unsigned 32-bit number is accepted, 0 included; the default "1" is applied
                // when --seed is absent, so runs without it draw the same faults.
                options.seed = value.toUInt(&ok);
                if (!ok)
                    return rateAndSeed;
                return std::nullopt;
            },
            "1"),
    };
}

} // namespace

// Returns either the options or an exit code: 1 for a stray positional argument, 2 for a refused
// value; --help and unknown options are handled inside process, which ends the application itself.
std::variant<UnitSimulator::Options, int> readOptions(const QCoreApplication& app)
{
    // One table serves both for registering the options and for reading their values back.
    const QList<OptionRow> table = optionTable();
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.addHelpOption();
    for (const OptionRow& row : table)
        parser.addOption(row.option);
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "tavolux-unitsim: unexpected argument \"%s\"; see --help\n",
                     qPrintable(parser.positionalArguments().first()));
        return 1;
    }
    Options options;
    for (const OptionRow& row : table) {
        // An absent option without a default is skipped; an absent one with a default is applied,
        // because parser.value then returns the default.
        if (!parser.isSet(row.option) && row.option.defaultValues().isEmpty())
            continue;
        // The first refusal ends the loop, so the rows after it are not checked.
        if (const std::optional<QString> refusal = row.apply(parser.value(row.option), options)) {
            std::fprintf(stderr, "tavolux-unitsim: %s\n", qPrintable(*refusal));
            return 2;
        }
    }
    return options;
}
