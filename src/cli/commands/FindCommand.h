#pragma once

#include "Command.h"

// find: which port the unit is on, and at which speed it listens.
class FindCommand : public Command {
public:
    FindCommand();
    std::optional<QString> check(const CommandLine& line) override;
    int run(const CommandLine& line) override;

    // More ports than this on one command line are a mistake, not a machine.
    static constexpr int MaxPorts = 256;
};
