#pragma once

#include "Command.h"

// diff DBFILE1 DBFILE2 [--json]: what differs between two databases and their names files, one
// line each (or as JSON). Exit 0 when they are alike, 1 when they differ and, as diff(1) and
// cmp(1) have it, 2 for wrong usage. It only reads: no file is created or changed.
class DiffCommand : public Command {
public:
    static constexpr int Differ = 1;
    static constexpr int WrongUsage = 2;

    DiffCommand();
    std::optional<QString> check(const CommandLine& line) override;
    int run(const CommandLine& line) override;
    int usageErrorCode() const override { return WrongUsage; }

private:
    QString before_;
    QString after_;
    bool json_ = false;
};
