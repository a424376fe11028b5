#pragma once

#include "Command.h"

// import DBFILE FILE [--dry-run] [--partial]: the pagers or groups of a spreadsheet's TSV or
// CSV file, or a whole database as dump prints it, checked by the editors' rules and written
// into DBFILE and its names file. The preview goes to stdout, one line a row.
class ImportCommand : public Command {
public:
    ImportCommand();
    std::optional<QString> check(const CommandLine& line) override;
    int run(const CommandLine& line) override;

private:
    QString databaseFile_;
    QString importFile_;
    bool dryRun_ = false;
    bool partial_ = false;
};
