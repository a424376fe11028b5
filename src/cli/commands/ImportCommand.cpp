/*
 * Reads a spreadsheet or dump FILE into an import plan against DBFILE's database, or a new image
 * when DBFILE is missing, prints a preview of every row, and writes the database and its names
 * file only when nothing stops it. check() keeps the two paths and both flags in members, so run()
 * relies on check() having succeeded first. run() refuses outputs that are the import file or
 * stdout and checks writability before FILE is read. It then builds the plan, prints the preview,
 * and lets dry-run, refusals and --partial decide whether to apply it.
 */
#include "ImportCommand.h"

#include "AtomicFile.h"
#include "CliFiles.h"
#include "CommandLine.h"
#include "Database.h"
#include "ImportPlan.h"

#include <QFileInfo>

namespace {

// Neither option takes a value; check() only asks whether each is set.
const QCommandLineOption DryRunOption(QStringLiteral("dry-run"));
const QCommandLineOption PartialOption(QStringLiteral("partial"));

} // namespace

ImportCommand::ImportCommand()
    : Command({QStringLiteral("import"),
               QStringLiteral("DBFILE FILE [--dry-run] [--partial]"),
               QStringLiteral("import the pagers or groups of a TSV or CSV FILE (a header row of\n"
                              "the reports' column titles), or a database as dump prints it, into\n"
                              "DBFILE (made when it does not exist); prints what each row does;\n"
                              "a refused row writes nothing (exit 8) unless --partial"),
               {DryRunOption, PartialOption}})
{}

std::optional<QString> ImportCommand::check(const CommandLine& line)
{
    if (const std::optional<QString> refusal = line.refuseOptionsOnlyFor(QStringLiteral("page")))
        return refusal;
    // Entry 0 is not used here, so three entries leave exactly DBFILE at index 1 and FILE at index
    // 2.
    if (line.arguments().size() != 3)
        return QStringLiteral("import takes DBFILE and FILE; see import --help");
    databaseFile_ = line.arguments()[1];
    importFile_ = line.arguments()[2];
    if (databaseFile_.isEmpty() || importFile_.isEmpty())
        return QStringLiteral("DBFILE and FILE must not be empty");
    dryRun_ = line.parser().isSet(DryRunOption);
    partial_ = line.parser().isSet(PartialOption);
    return std::nullopt;
}

int ImportCommand::run(const CommandLine&)
{
    // DBFILE may stand for several paths; each one is checked as an output, against the import
    // file here and against stdout just below.
    const QStringList databaseFiles = CliFiles::databaseInputs(databaseFile_);
    // The file imported from is never the one written.
    for (const QString& output : databaseFiles)
        if (const std::optional<int> refused = CliFiles::refuseOutputFile(output, {importFile_}))
            return *refused;
    if (const std::optional<int> refused =
            CliFiles::refuseStandardOutput(databaseFiles + QStringList{importFile_}))
        return *refused;

    Database database;
    // A dangling symlink counts as existing: QFileInfo::exists follows links and is false for one
    // whose target is gone, so isSymLink keeps such a path on the read branch rather than building
    // a new image over it.
    const bool exists = QFileInfo::exists(databaseFile_) || QFileInfo(databaseFile_).isSymLink();
    if (exists) {
        if (const std::optional<int> refused = CliFiles::readDatabase(database, databaseFile_))
            return *refused;
    } else {
        // A missing DBFILE starts from a new image, and the preview then says so.
        database.image().createImage();
    }
    // A dry run writes nothing, so an output that cannot be replaced does not stop it.
    if (!dryRun_) {
        // The result would have nowhere to go: say so before the file is read.
        for (const QString& output : databaseFiles) {
            QString error;
            if (!AtomicFile::canReplace(output, &error)) {
                Cli::fail(QStringLiteral("%1 cannot be written: %2").arg(output, error));
                return Cli::FileProblem;
            }
        }
    }

    // The plan is built against the database just read, so each row is classed relative to it; the
    // database itself is not changed until apply.
    const ImportPlan plan = ImportPlan::read(importFile_, database);
    if (!plan.isValid()) {
        Cli::fail(QStringLiteral("%1 cannot be imported: %2").arg(importFile_, plan.error()));
        return Cli::FileProblem;
    }

    QString preview;
    if (!exists)
        preview += QStringLiteral("%1 does not exist: the import makes a new database\n")
                       .arg(databaseFile_);
    for (const QString& note : plan.notes())
        preview += note + u'\n';
    for (const ImportRow& row : plan.rows())
        preview += ImportPlan::describe(row) + u'\n';
    using Action = ImportRow::Action;
    preview += QStringLiteral("%1 new, %2 changed, %3 unchanged, %4 removed, %5 refused\n")
                   .arg(plan.count(Action::New))
                   .arg(plan.count(Action::Changed))
                   .arg(plan.count(Action::Unchanged))
                   .arg(plan.count(Action::Removed))
                   .arg(plan.count(Action::Refused));
    // The preview is printed before any write, on a dry run too; if stdout fails, the command ends
    // with FileProblem and nothing is written.
    if (!CliFiles::writeStandardOutput(preview.toUtf8()))
        return Cli::FileProblem;

    // Worked: five new rows and one refused row under --partial write the five and still exit with
    // ImportRefused.
    const int outcome = plan.hasRefused() ? Cli::ImportRefused : Cli::Success;
    if (dryRun_)
        return outcome;
    // A dump is taken whole: --partial does not apply to it, so one refused entry blocks the whole
    // write.
    if (plan.hasRefused() && (!partial_ || plan.kind() == ImportPlan::Kind::Dump)) {
        Cli::fail(plan.kind() == ImportPlan::Kind::Dump
                      ? QStringLiteral("nothing written: a dump is imported whole, and %1 of its "
                                       "entries were refused")
                            .arg(plan.count(Action::Refused))
                      : QStringLiteral("nothing written: %1 rows were refused (--partial writes "
                                       "the others)")
                            .arg(plan.count(Action::Refused)));
        return outcome;
    }
    // A plan that changes nothing rewrites neither file.
    if (!plan.changesAnything())
        return outcome;
    plan.apply(database);
    QString error;
    // The database file is written before the names file, so a failure of the names file leaves
    // the database file already written.
    if (!database.writeDatabaseFile(databaseFile_, &error)) {
        Cli::fail(
            QStringLiteral("The database could not be saved to %1.\n%2").arg(databaseFile_, error));
        return Cli::FileProblem;
    }
    if (!database.writeNamesFile(databaseFile_, &error)) {
        Cli::fail(QStringLiteral("The pager and group names could not be saved to %1.\n%2")
                      .arg(Database::namesFilePath(databaseFile_), error));
        return Cli::FileProblem;
    }
    return outcome;
}
