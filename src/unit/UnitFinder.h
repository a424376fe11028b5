#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

// Looks for the unit on serial ports: each port that no other program holds is sent the unit's
// connect command at one speed after another until the unit answers, and the unit is told
// goodbye again at once. Every try is bounded by the time the bytes take on the wire and a short
// margin, so a port where nothing answers costs a fraction of a second. A port in use is not
// written to; no port is left open or exclusive, and each line is left set as it was found.
class UnitFinder {
public:
    enum class Verdict { Answered, Silent, Busy, CannotOpen, Stopped };
    struct PortOutcome {
        QString port;
        Verdict verdict = Verdict::Silent;
        uint32_t baudRate = 0; // where the unit answered
        int errorNumber = 0;   // why a port could not be opened
    };

    // What a try waits for the answer beyond the bytes' own time on the wire: the unit's
    // reaction and the scheduling of a busy machine.
    static constexpr int AnswerMarginMs = 80;
    // Ports tried at the same time.
    static constexpr int ParallelPorts = 16;

    // The speeds in the order they are tried: the saved one, then the speed a unit still
    // connected from before listens at, then the others from the fastest down.
    static QList<uint32_t> speedOrder(uint32_t savedSpeed);
    // How long one try at this speed waits for the answer.
    static int tryWaitMs(uint32_t baudRate);

    // Tries one port at each speed in turn.
    static PortOutcome tryPort(const QString& port, const QList<uint32_t>& speeds,
                               const std::atomic_bool* stop = nullptr);
    // Tries every port, several at once; the outcomes are in the order of ports, a port named
    // twice (by two names of one device) tried once. stop ends the search after the tries under
    // way.
    static QList<PortOutcome> find(const QStringList& ports, uint32_t savedSpeed,
                                   const std::atomic_bool* stop = nullptr);
};
