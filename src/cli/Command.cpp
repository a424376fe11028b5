/*
 * Turns a command's declaration into its entry in the whole help and into its own --help, and
 * gives commands the default wrong-usage exit code. usage() lays out the name, the arguments and
 * the description in two columns, and both the whole help and showHelp() reuse that layout.
 */
#include "Command.h"

#include "CliFiles.h"

#include <algorithm>

namespace {

// Where the descriptions start in the help, after the usage lines.
constexpr int DescriptionColumn = 27;
// A continued usage line starts under the command's arguments.
const QString UsageContinuation = QStringLiteral("\n         ");

} // namespace

bool hasOption(const QList<QCommandLineOption>& options, const QCommandLineOption& option)
{
    // Names are compared as whole ordered lists, so an option with one extra alias counts as a
    // different option.
    return std::any_of(options.begin(), options.end(),
                       [&](const QCommandLineOption& o) { return o.names() == option.names(); });
}

QString CommandDeclaration::usage() const
{
    const QStringList usageLines = arguments.split(u'\n');
    QString text = QStringLiteral("  ") + name;
    if (!usageLines.first().isEmpty())
        text += u' ' + usageLines.first();
    for (const QString& line : usageLines.mid(1))
        text += UsageContinuation + line;
    // Example: "  find [PORT...]" is 16 characters, under 26, so it is padded to column 27 and the
    // description goes beside it; the bound keeps at least two spaces between them.
    const QString indent(DescriptionColumn, u' ');
    const QStringList descriptionLines = description.split(u'\n');
    // A short usage has its description beside it, a longer one below.
    if (usageLines.size() == 1 && text.size() < DescriptionColumn - 1)
        text = text.leftJustified(DescriptionColumn) + descriptionLines.first();
    else
        text += u'\n' + indent + descriptionLines.first();
    for (const QString& line : descriptionLines.mid(1))
        text += u'\n' + indent + line;
    return text + u'\n';
}

int CommandDeclaration::showHelp() const
{
    // trimmed() drops the two-space indent and the final newline that usage() adds.
    const QByteArray text = "Usage: tavolux-cli " + usage().trimmed().toUtf8() +
                            "\n\nThe unit commands also take --port DEV and --timeout SECONDS; "
                            "the exit codes: tavolux-cli --help\n";
    // A failed write or close of stdout gives FileProblem, not success.
    return CliFiles::writeStandardOutput(text) && CliFiles::closeStandardOutput()
               ? Cli::Success
               : Cli::FileProblem;
}

int Command::usageErrorCode() const
{
    return Cli::UsageError;
}
