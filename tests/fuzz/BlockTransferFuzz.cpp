// One block transfer against a unit whose answers are the fuzz input: a receive (image or status
// text, into the caller's buffer or one of the transfer's own, any announced 24-bit length) or a
// send (image or page record) with any answers in any state. The outcome and every byte the
// program put on the line are checked against the wire format.
//
// Input: byte 0 picks the transfer (bits 0-1: type 3, 8, 2, 4; bit 2: receive into a buffer of
// the expected length; bits 3-7: bytes per write for a send, 0 for all), bytes 1-2 the length to
// send or expect (high byte first), the rest is what the unit sends.
//
// The transfer runs on this thread against the channel's clock (FuzzedUnitChannel), so that a
// unit which falls silent fails it by the answer time-out after a hundred reads that take no
// real time.
#include "BlockTransfer.h"
#include "FuzzCheck.h"
#include "FuzzedUnitChannel.h"
#include "TransferListener.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t Types[] = {BlockTransfer::ImageFromUnit, BlockTransfer::StatusText,
                             BlockTransfer::ImageToUnit, BlockTransfer::PageRecord};

struct Outcome {
    std::vector<int> progress;
    int done = 0;
    int failed = 0;
    QStringList messages;
    int64_t endedAt = 0; // on the channel's clock
};

class OutcomeRecorder : public TransferListener {
public:
    explicit OutcomeRecorder(const FuzzedUnitChannel& channel)
        : channel_(channel)
    {}

    void transferProgress(int percent) override { outcome.progress.push_back(percent); }
    void transferDone() override
    {
        ++outcome.done;
        outcome.endedAt = channel_.clockMs();
    }
    void transferFailed() override
    {
        ++outcome.failed;
        outcome.endedAt = channel_.clockMs();
    }
    void transferMessage(const QString& text) override { outcome.messages.append(text); }

    Outcome outcome;

private:
    const FuzzedUnitChannel& channel_;
};

const std::vector<uint8_t>& sendPattern()
{
    static const std::vector<uint8_t> pattern = [] {
        std::vector<uint8_t> bytes(0xFFFF);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        return bytes;
    }();
    return pattern;
}

uint16_t sumOf(const QByteArray& bytes)
{
    return BlockTransfer::checksum(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   static_cast<uint32_t>(bytes.size()));
}

uint8_t at(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes[i]);
}

QByteArray bytesOf(std::initializer_list<uint8_t> values)
{
    QByteArray out;
    for (uint8_t v : values)
        out.append(static_cast<char>(v));
    return out;
}

QString badChecksumText()
{
    return QCoreApplication::translate("BlockTransfer", "Error: Bad Checksum!");
}

void checkProgress(const std::vector<int>& progress)
{
    int previous = 0;
    for (int percent : progress) {
        FUZZ_CHECK(percent >= previous && percent <= 100);
        previous = percent;
    }
}

// A unit that falls silent where an answer is awaited fails the transfer by the answer time-out:
// never while bytes still went out less than the time-out before, and no later than the time-out
// (and the read that finds it) after the line fell quiet.
void checkSilence(const FuzzedUnitChannel& unit, const Outcome& outcome,
                  const BlockTransfer& transfer)
{
    FUZZ_CHECK(outcome.failed == 1 && outcome.done == 0);
    FUZZ_CHECK(transfer.failure() == BlockTransfer::Failure::Silence);
    FUZZ_CHECK(outcome.messages == QStringList{BlockTransfer::noResponseText()});
    FUZZ_CHECK(unit.silent() && unit.answersRead() == unit.answers().size());
    const int64_t lastWriteAt = unit.writes().empty() ? 0 : unit.writes().back().at;
    FUZZ_CHECK(outcome.endedAt - lastWriteAt > BlockTransfer::AnswerTimeoutMs);
    FUZZ_CHECK(outcome.endedAt - std::max(unit.silentSince(), lastWriteAt) <=
               BlockTransfer::AnswerTimeoutMs + Channel::ShortReadTimeoutMs);
}

void checkReceive(uint8_t type, uint32_t expected, const FuzzedUnitChannel& unit,
                  const Outcome& outcome, const BlockTransfer& transfer)
{
    const QByteArray& answers = unit.answers();
    const qsizetype read = unit.answersRead();
    const QByteArray written = unit.written();
    if (read < 3) {
        checkSilence(unit, outcome, transfer);
        FUZZ_CHECK(written == bytesOf({type}));
        return;
    }
    const uint32_t announced = at(answers, 0) << 16 | at(answers, 1) << 8 | at(answers, 2);
    if (expected != 0 && announced != expected) {
        FUZZ_CHECK(outcome.failed == 1 && outcome.done == 0);
        FUZZ_CHECK(transfer.failure() == BlockTransfer::Failure::Refused);
        FUZZ_CHECK(written == bytesOf({type, BlockTransfer::Nak}));
        FUZZ_CHECK(outcome.messages == QStringList{"Invalid length for received data"});
        FUZZ_CHECK(read == 3);
        return;
    }
    const qsizetype end = 3 + static_cast<qsizetype>(announced) + 2;
    if (read < end) {
        checkSilence(unit, outcome, transfer);
        FUZZ_CHECK(written == bytesOf({type, BlockTransfer::Ack}));
        return;
    }
    FUZZ_CHECK(read == end);
    const QByteArray data = answers.mid(3, announced);
    const uint16_t sent = static_cast<uint16_t>(at(answers, end - 2) << 8 | at(answers, end - 1));
    if (sent == sumOf(data)) {
        FUZZ_CHECK(outcome.done == 1 && outcome.failed == 0 && outcome.messages.isEmpty());
        FUZZ_CHECK(written == bytesOf({type, BlockTransfer::Ack, BlockTransfer::Ack}));
        FUZZ_CHECK(transfer.Length() == announced);
        FUZZ_CHECK(QByteArray(reinterpret_cast<const char*>(transfer.Data()),
                              static_cast<qsizetype>(transfer.Length())) == data);
        FUZZ_CHECK(announced == 0 || outcome.progress.back() == 100);
    } else {
        FUZZ_CHECK(outcome.failed == 1 && outcome.done == 0);
        FUZZ_CHECK(transfer.failure() == BlockTransfer::Failure::Refused);
        FUZZ_CHECK(written == bytesOf({type, BlockTransfer::Ack, BlockTransfer::Nak}));
        FUZZ_CHECK(outcome.messages == QStringList{badChecksumText()});
    }
}

void checkSend(uint8_t type, const QByteArray& data, const FuzzedUnitChannel& unit,
               const Outcome& outcome, const BlockTransfer& transfer)
{
    const QByteArray& answers = unit.answers();
    const qsizetype read = unit.answersRead();
    const QByteArray written = unit.written();
    const auto length = static_cast<uint32_t>(data.size());
    const QByteArray header =
        bytesOf({type, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length)});
    FUZZ_CHECK(written.startsWith(header));
    // What went out after the header is the data and then its checksum, or a beginning of them.
    // The checksum is summed only when it went out: most sends stop far short of it.
    const QByteArrayView payload = QByteArrayView(written).sliced(header.size());
    FUZZ_CHECK(payload.size() <= data.size() + 2);
    FUZZ_CHECK(data.startsWith(payload.first(std::min(payload.size(), data.size()))));
    const bool wholeBlock = payload.size() == data.size() + 2;
    if (payload.size() > data.size()) {
        const uint16_t sum = sumOf(data);
        const QByteArray checksum =
            bytesOf({static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
        FUZZ_CHECK(checksum.startsWith(payload.sliced(data.size())));
    }

    // The unit paces the data: nothing before its ACK to the length, and no more than one
    // block beyond each 0xF6 it has sent since. readyHeard[n] counts those 0xF6 among the first
    // n answers, so that a send written byte by byte is checked in linear time.
    const qsizetype firstAck = answers.indexOf(static_cast<char>(BlockTransfer::Ack));
    std::vector<qsizetype> readyHeard(static_cast<size_t>(answers.size()) + 1, 0);
    for (qsizetype i = 0; i < answers.size(); ++i)
        readyHeard[i + 1] = readyHeard[i] + (firstAck >= 0 && i > firstAck &&
                                             at(answers, i) == BlockTransfer::BlockReady);
    qsizetype payloadSoFar = 0;
    qsizetype headerLeft = header.size();
    for (const FuzzedUnitChannel::WriteRecord& write : unit.writes()) {
        const qsizetype headerPart = std::min(headerLeft, write.bytes.size());
        headerLeft -= headerPart;
        payloadSoFar += write.bytes.size() - headerPart;
        if (write.bytes.size() == headerPart)
            continue;
        FUZZ_CHECK(firstAck >= 0 && firstAck < write.answersRead);
        FUZZ_CHECK(std::min<qsizetype>(payloadSoFar, length) <=
                   BlockTransfer::BlockSize * (1 + readyHeard[write.answersRead]));
    }

    if (transfer.failure() == BlockTransfer::Failure::Silence) {
        checkSilence(unit, outcome, transfer);
        return;
    }
    const uint8_t last = at(answers, read - 1);
    if (outcome.done == 1) {
        FUZZ_CHECK(last == BlockTransfer::Ack && wholeBlock);
        FUZZ_CHECK(outcome.messages.isEmpty());
        FUZZ_CHECK(length == 0 || outcome.progress.back() == 100);
    } else if (last == BlockTransfer::Nak) {
        FUZZ_CHECK(transfer.failure() == BlockTransfer::Failure::Refused);
        FUZZ_CHECK(wholeBlock);
        FUZZ_CHECK(outcome.messages == QStringList{badChecksumText()});
    } else {
        FUZZ_CHECK(transfer.failure() == BlockTransfer::Failure::Refused);
        FUZZ_CHECK(payload.isEmpty());
        FUZZ_CHECK(last == BlockTransfer::InvalidLength || last == BlockTransfer::OutOfMemory);
        FUZZ_CHECK(outcome.messages.size() == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t type = Types[input[0] & 0x03];
    const bool intoCallerBuffer = (input[0] & 0x04) != 0;
    const int writeLimit = input[0] >> 3;
    const uint32_t length = static_cast<uint32_t>(input[1] << 8 | input[2]);
    const bool receive = BlockTransfer::isReceiveType(type);
    FuzzedUnitChannel unit(
        QByteArray(reinterpret_cast<const char*>(input + 3), static_cast<qsizetype>(size - 3)),
        writeLimit);
    OutcomeRecorder recorder(unit);

    // Exactly the length sent or expected, so that the sanitizer catches a step past its end.
    // A send's bytes are the start of a pattern made once, which the transfer never sees.
    const std::vector<uint8_t>& pattern = sendPattern();
    const QByteArray sent = QByteArray::fromRawData(reinterpret_cast<const char*>(pattern.data()),
                                                    receive ? 0 : length);
    std::vector<uint8_t> buffer =
        receive ? std::vector<uint8_t>(intoCallerBuffer ? length : 0)
                : std::vector<uint8_t>(pattern.begin(), pattern.begin() + length);
    BlockTransfer transfer(unit, recorder);
    transfer.runHere(type, buffer.empty() ? nullptr : buffer.data(),
                     static_cast<uint32_t>(buffer.size()));

    // The answers run out, and silence ends every transfer that they did not: one outcome.
    const Outcome& outcome = recorder.outcome;
    FUZZ_CHECK(outcome.done + outcome.failed == 1);
    FUZZ_CHECK((outcome.failed == 1) == (transfer.failure() != BlockTransfer::Failure::None));
    checkProgress(outcome.progress);
    if (receive)
        checkReceive(type, static_cast<uint32_t>(buffer.size()), unit, outcome, transfer);
    else
        checkSend(type, sent, unit, outcome, transfer);
    return 0;
}
