/*
 * Implements diff: check() takes exactly two database paths and the --json flag from the shared
 * command line and stores them for run(). run() refuses a stdout that is one of the files either
 * database is read from, reads both databases, compares them with names included, and prints one
 * line per difference or a JSON object. The exit codes follow diff(1) through the class's Differ
 * and WrongUsage constants.
 */
#include "DiffCommand.h"

#include "CliFiles.h"
#include "CommandLine.h"
#include "Database.h"
#include "ImageDiff.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QCommandLineOption JsonOption(QStringLiteral("json"));

} // namespace

DiffCommand::DiffCommand()
    : Command({QStringLiteral("diff"),
               QStringLiteral("DBFILE1 DBFILE2 [--json]"),
               QStringLiteral(
                   "print what differs from DBFILE1 to DBFILE2 and their names files, one\n"
                   "line each, or as JSON with --json (an object whose \"differences\" list\n"
                   "has section, change, item, name, field, before, after and line).\n"
                   "Pagers and groups are matched by local ID: a record that only moved\n"
                   "to another slot is no difference. Bits the console keeps without\n"
                   "using (cap word bits 24-31, group and alarm flags, auxiliaryCode, the\n"
                   "reserved flags) are compared too. It only reads. Exit codes as\n"
                   "diff(1): 0 alike (nothing printed without --json), 1 different,\n"
                   "2 wrong usage; 5 and 6 as for the other commands"),
               {JsonOption}})
{}

std::optional<QString> DiffCommand::check(const CommandLine& line)
{
    // arguments() includes "diff" itself, so three entries mean two files.
    if (line.arguments().size() != 3)
        return QStringLiteral("diff takes two database files; see diff --help");
    before_ = line.arguments()[1];
    after_ = line.arguments()[2];
    if (before_.isEmpty() || after_.isEmpty())
        return QStringLiteral("a database file name is empty; name two database files");
    json_ = line.parser().isSet(JsonOption);
    return std::nullopt;
}

int DiffCommand::run(const CommandLine&)
{
    // Any refusal becomes 2, diff's wrong usage, whatever code refuseStandardOutput holds.
    if (CliFiles::refuseStandardOutput(CliFiles::databaseInputs(before_) +
                                       CliFiles::databaseInputs(after_)))
        return WrongUsage;
    Database before;
    // readDatabase's exit code is returned as it is.
    if (const std::optional<int> refused = CliFiles::readDatabase(before, before_))
        return *refused;
    Database after;
    if (const std::optional<int> refused = CliFiles::readDatabase(after, after_))
        return *refused;

    const std::vector<ImageDifference> differences =
        ImageDiff::compare(before, after, {.compareNames = true});
    QByteArray output;
    if (json_) {
        output = QJsonDocument(
                     QJsonObject{{QStringLiteral("differences"), ImageDiff::toJson(differences)}})
                     .toJson(QJsonDocument::Indented);
    } else {
        for (const ImageDifference& difference : differences)
            output += difference.line().toUtf8() + '\n';
    }
    // Text output that is empty is not written, so alike files print nothing; with --json the
    // object is always written, even with an empty list.
    if (!output.isEmpty() && !CliFiles::writeStandardOutput(output))
        return Cli::FileProblem;
    // Differ is 1, so a run whose output was written still exits 1 when anything differs.
    return differences.empty() ? Cli::Success : Differ;
}
