#include "UnitFinder.h"

#include "PortSettings.h"
#include "SerialPort.h"
#include "UnitSession.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Bits of one byte on a line of 8 data bits, no parity and one stop bit.
constexpr int BitsPerByte = 10;
// The connect command and the answer.
constexpr int BytesPerTry = 5;

bool stopped(const std::atomic_bool* stop)
{
    return stop && stop->load();
}

// Says goodbye to a unit that has just answered a connect and now listens at the online speed,
// so that it is found as it was (and the console's own connect finds it at once).
void sayGoodbye(SerialPort& port)
{
    static_cast<void>(port.SetLineSetup({UnitSession::OnlineBaudRate}));
    port.PurgeInput();
    port.WriteString(UnitSession::disconnectCommand());
    if (port.LastWriteCount() != 4)
        return;
    UnitSession::waitForAnswer(port, UnitFinder::tryWaitMs(UnitSession::OnlineBaudRate));
}

} // namespace

QList<uint32_t> UnitFinder::speedOrder(uint32_t savedSpeed)
{
    QList<uint32_t> speeds;
    if (std::find(std::begin(PortSettings::OfferedSpeeds), std::end(PortSettings::OfferedSpeeds),
                  savedSpeed) != std::end(PortSettings::OfferedSpeeds))
        speeds << savedSpeed;
    speeds << UnitSession::OnlineBaudRate;
    for (auto it = std::rbegin(PortSettings::OfferedSpeeds);
         it != std::rend(PortSettings::OfferedSpeeds); ++it)
        if (!speeds.contains(*it))
            speeds << *it;
    return speeds;
}

int UnitFinder::tryWaitMs(uint32_t baudRate)
{
    const int wireMs =
        static_cast<int>((BytesPerTry * BitsPerByte * 1000 + baudRate - 1) / baudRate);
    return wireMs + AnswerMarginMs;
}

UnitFinder::PortOutcome UnitFinder::tryPort(const QString& portName, const QList<uint32_t>& speeds,
                                            const std::atomic_bool* stop)
{
    PortOutcome outcome{portName};
    if (stopped(stop)) {
        outcome.verdict = Verdict::Stopped;
        return outcome;
    }
    SerialPort port;
    port.SetProbe(true);
    // Opening is what tells a port in use (held exclusively or locked by another program) from
    // one that is free, before a byte is written.
    if (!port.Open(portName, speeds.value(0, UnitSession::OnlineBaudRate), 8,
                   LineSettings::NoParity, LineSettings::OneStopBit, SerialPort::NoHandshake,
                   SerialPort::NoFlowControl)) {
        outcome.errorNumber = static_cast<int>(port.TakeError());
        outcome.verdict = outcome.errorNumber == EBUSY ? Verdict::Busy : Verdict::CannotOpen;
        return outcome;
    }
    for (const uint32_t speed : speeds) {
        if (stopped(stop)) {
            outcome.verdict = Verdict::Stopped;
            break;
        }
        if (!port.SetLineSetup({speed}))
            continue;
        port.SetWriteTimeout(AnswerMarginMs);
        port.PurgeInput();
        port.WriteString(UnitSession::connectCommand());
        if (port.LastWriteCount() != 4) {
            // A line that takes no bytes at all (gone, or held by flow control) will not take
            // them at another speed either.
            if (port.PeekError() != 0 || port.IsHungUp())
                break;
            continue;
        }
        const UnitSession::Answer answer = UnitSession::waitForAnswer(port, tryWaitMs(speed));
        if (answer == UnitSession::Answer::Heard) {
            outcome.verdict = Verdict::Answered;
            outcome.baudRate = speed;
            sayGoodbye(port);
            break;
        }
        if (answer == UnitSession::Answer::LineLost)
            break;
    }
    port.Close();
    return outcome;
}

QList<UnitFinder::PortOutcome> UnitFinder::find(const QStringList& ports, uint32_t savedSpeed,
                                                const std::atomic_bool* stop)
{
    // One device under two names (ttyUSB0 and its by-id link) is tried once, by its first name.
    QStringList distinct;
    QHash<QString, bool> seen;
    for (const QString& port : ports) {
        const QString normalized = SerialPort::NormalizeName(port);
        const QString canonical = QFileInfo(normalized).canonicalFilePath();
        const QString key = canonical.isEmpty() ? normalized : canonical;
        if (!seen.contains(key)) {
            seen.insert(key, true);
            distinct << port;
        }
    }

    const QList<uint32_t> speeds = speedOrder(savedSpeed);
    std::vector<PortOutcome> outcomes(static_cast<size_t>(distinct.size()));
    for (qsizetype first = 0; first < distinct.size(); first += ParallelPorts) {
        const qsizetype last = std::min<qsizetype>(first + ParallelPorts, distinct.size());
        std::vector<std::thread> tries;
        for (qsizetype i = first; i < last; ++i)
            tries.emplace_back(
                [&, i] { outcomes[static_cast<size_t>(i)] = tryPort(distinct[i], speeds, stop); });
        for (std::thread& t : tries)
            t.join();
    }
    return QList<PortOutcome>(outcomes.begin(), outcomes.end());
}
