/*
 * Simulates the unit on a pseudo-terminal. serve polls the master side and hands each byte to
 * handleByte, which steps a mode state machine through link commands, blocks the unit receives
 * (length, data, checksum) and blocks it sends (length, body, then the program's answers).
 * Everything the unit sends goes through send, which queues it in held_ with the moment it would
 * reach the program under --wire-time and --turnaround-delay; passOn writes each queued run once
 * it is due and records how late it was. The line speed the program set is read back from the
 * master's termios, and bytes are handed on only while atListeningSpeed holds. A hang-up closes
 * both sides and then either ends the run or has serve open a new line later, and log appends one
 * JSON object per event with the time and the line settings.
 */
#include "UnitSimulator.h"

#include "BlockTransfer.h"
#include "LineSettings.h"
#include "UnitSession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint8_t Ack = BlockTransfer::Ack;
constexpr uint8_t Nak = BlockTransfer::Nak;
constexpr uint8_t BlockReady = BlockTransfer::BlockReady;
constexpr uint8_t OutOfMemory = BlockTransfer::OutOfMemory;
constexpr uint8_t InvalidLength = BlockTransfer::InvalidLength;
constexpr uint8_t UnitAnswer = UnitSession::UnitAnswer;
constexpr uint32_t OnlineSpeed = UnitSession::OnlineBaudRate;
// serve drops a block that has made no progress for this long and returns the unit to idle; Silent
// mode also ends this long after it began.
constexpr auto StallTime = std::chrono::seconds(1);
// How long before held bytes are due the unit stops sleeping and watches the clock instead. A
// timer wakes a process tens of microseconds late, and more on a busy or virtual machine; a
// real unit is never late with a byte.
constexpr auto WakeMargin = std::chrono::microseconds(200);
// A page record of length 0 or longer than this is answered with InvalidLength.
constexpr uint32_t MaxPageRecord = 1024;
// 8 MiB; a longer voice block is answered with OutOfMemory, and an empty one with InvalidLength.
constexpr uint32_t MaxVoiceBlock = 8u << 20;

// The (offset, length) entries at the head of a voice prompt block, as far as the block holds
// them.
QJsonArray promptTable(const QByteArray& block)
{
    // Reads up to six entries of two little-endian 32-bit words each and stops at the first entry
    // the block does not fully hold; a 20-byte block gives two entries, and its last 4 bytes are
    // left out.
    QJsonArray table;
    for (int entry = 0; entry < 6 && 8 * entry + 8 <= block.size(); ++entry) {
        const char* at = block.constData() + 8 * entry;
        table.append(QJsonArray{static_cast<qint64>(qFromLittleEndian<quint32>(at)),
                                static_cast<qint64>(qFromLittleEndian<quint32>(at + 4))});
    }
    return table;
}

// Used both to check the checksum of received blocks and to compute the checksum of the blocks the
// unit sends.
uint16_t sum16(const QByteArray& bytes)
{
    return BlockTransfer::checksum(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   static_cast<uint32_t>(bytes.size()));
}

} // namespace

// Without --image the unit starts from a default ConfigurationImage whose checksum is computed
// from its own contents, and it is powered on at once unless it starts with the boot loader.
UnitSimulator::UnitSimulator(Options options)
    : options_(std::move(options))
{
    listeningSpeed_ = options_.speed;
    naksLeft_ = options_.nakChecksum;
    poweredOn_ = !options_.bootLoader;
    loaderNaksLeft_ = options_.loaderNakCount;
    // Seeded once, here, from --seed.
    random_.seed(options_.seed);
    if (options_.image) {
        image_ = *options_.image;
    } else {
        ConfigurationImage defaults;
        defaults.setChecksum(defaults.computeChecksum());
        image_ = defaults.bytes();
    }
}

// The link is removed only while it is still a symbolic link, so a regular file at that path is
// left alone; each descriptor is closed only if it is still open.
UnitSimulator::~UnitSimulator()
{
    if (!options_.linkPath.isEmpty() && QFileInfo(options_.linkPath).isSymLink())
        QFile::remove(options_.linkPath);
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

// The log is opened in append mode, so successive runs add to one file; readLineSettings runs once
// the line exists, so the start entry reports the initial speed.
bool UnitSimulator::open(QString* error)
{
    if (!openLine(error))
        return false;
    if (!options_.logPath.isEmpty()) {
        logFile_.setFileName(options_.logPath);
        if (!logFile_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("cannot write the log %1").arg(options_.logPath);
            return false;
        }
    }
    readLineSettings();
    log(QStringLiteral("start"),
        {{QStringLiteral("listening"), static_cast<qint64>(listeningSpeed_)}});
    return true;
}

// Makes a new pseudo-terminal pair on every call, from open and from serve after a hang-up; the
// master is set non-blocking, so neither the read in serve nor writeToProgram can block on it.
bool UnitSimulator::openLine(QString* error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(qt_error_string(errno));
        return false;
    }
    slaveName_ = QString::fromLocal8Bit(::ptsname(master_));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Holding the slave open keeps the master readable while no program is attached, and a raw
    // slave echoes nothing before the program has set the line.
    slave_ = ::open(slaveName_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    // The slave starts raw at 9600, so readLineSettings sees 9600 until the program sets the line.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(slave_, TCSANOW, &t);

    // A symbolic link at the path, such as one left from a previous line, is replaced, and
    // anything else there is refused.
    if (!options_.linkPath.isEmpty()) {
        const QFileInfo link(options_.linkPath);
        if (link.isSymLink())
            QFile::remove(options_.linkPath);
        else if (link.exists()) {
            *error = QStringLiteral("%1 exists and is not a link").arg(options_.linkPath);
            return false;
        }
        if (!QFile::link(slaveName_, options_.linkPath)) {
            *error = QStringLiteral("cannot link %1 to %2").arg(options_.linkPath, slaveName_);
            return false;
        }
    }
    return true;
}

// First passes on what has reached the adapter, then closes both sides so the program loses the
// line, and drops any exchange in progress.
void UnitSimulator::hangUp()
{
    pullAdapter();
    ::close(master_);
    master_ = -1;
    ::close(slave_);
    slave_ = -1;
    resetToIdle();
    // With --replug-after the link is removed and serve opens a new line once replugAt_ has
    // passed; setting hangupAfter to -1 makes the hang-up happen only once.
    if (options_.replugAfterMs >= 0) {
        // The adapter is pulled once: the unit itself stays as it was, listening where it did.
        if (!options_.linkPath.isEmpty() && QFileInfo(options_.linkPath).isSymLink())
            QFile::remove(options_.linkPath);
        replugAt_ = Clock::now() + std::chrono::milliseconds(options_.replugAfterMs);
        options_.hangupAfter = -1;
        log(QStringLiteral("unplugged"));
        return;
    }
    // In a long run with random faults the unit comes back on a new line; the program opens
    // the link again.
    if (options_.faultRate <= 0)
        exitRequested_ = true;
}

// Runs until an exit is requested or stopRequested returns true, and returns exitCode_. Each round
// opens a line if there is none (after any replug delay), checks the power-on conditions, passes
// on due bytes, waits on the master, handles what was read, passes on again and then checks for a
// stall.
int UnitSimulator::serve(const std::function<bool()>& stopRequested)
{
    // Wire time is kept to the microsecond, not to the default 50 us of timer slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    readLineSettings();
    uint8_t chunk[4096];
    while (!exitRequested_ && !stopRequested()) {
        // While unplugged, sleeps in steps of at most 100 ms so that stopRequested is still
        // checked.
        if (master_ < 0 && replugAt_) {
            const auto now = Clock::now();
            if (now < *replugAt_) {
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(*replugAt_ - now, std::chrono::milliseconds(100)));
                continue;
            }
            replugAt_.reset();
        }
        // A line that cannot be reopened is logged and ends the run with code 2.
        if (master_ < 0) {
            QString error;
            if (!openLine(&error)) {
                log(QStringLiteral("error"), {{QStringLiteral("text"), error}});
                exitCode_ = 2;
                break;
            }
            log(QStringLiteral("line"), {{QStringLiteral("slave"), slaveName_}});
        }
        // Either the power switch callback or the --power-on-after time since started_ switches
        // the unit on; a negative powerOnAfterMs never does.
        if (!poweredOn_ &&
            ((options_.powerSwitch && options_.powerSwitch()) ||
             (options_.powerOnAfterMs >= 0 &&
              Clock::now() - started_ > std::chrono::milliseconds(options_.powerOnAfterMs))))
            powerOn();
        passOn(Clock::now());
        // Wake up for the next held bytes to the microsecond, as wire time needs: sleep until
        // shortly before they are due, then only look at the line until they are.
        auto wait = Clock::duration(std::chrono::milliseconds(100));
        // A run due in 3 ms gives a wait of 2.8 ms, and an overdue run gives zero, so ppoll then
        // only looks at the line before the next passOn.
        if (!held_.empty())
            wait = std::clamp<Clock::duration>(held_.front().due - Clock::now() - WakeMargin,
                                               Clock::duration::zero(), wait);
        const auto waitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec timeout{static_cast<time_t>(waitNs / 1000000000),
                               static_cast<long>(waitNs % 1000000000)};
        // With --deaf no events are requested, so ppoll serves only as the timer and nothing is
        // ever read.
        pollfd p{master_, static_cast<short>(options_.deaf ? 0 : POLLIN), 0};
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        // An interrupted wait just goes round again, and any other poll error ends serve.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (p.revents & POLLIN)) {
            // A failed read gives a negative n, and the loop below then does nothing.
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            const auto now = Clock::now();
            // The program sets the line between exchanges, never inside one: one look per read.
            readLineSettings();
            // 8N1 at 115200 baud is 10 bits per byte, about 86.8 us.
            const auto perByte = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(byteSeconds_));
            int garbled = 0;
            // A hang-up or an exit request in the middle of a chunk leaves the rest of the chunk
            // unhandled.
            for (ssize_t i = 0; i < n && master_ >= 0 && !exitRequested_; ++i) {
                // rxClock_ is when the last byte would have finished arriving on a real line: a
                // 64-byte read at 9600 8N1 ends about 66.7 ms after it came, and under --wire-time
                // send starts the answer no earlier.
                rxClock_ = std::max(rxClock_, now) + perByte;
                lastByte_ = now;
                // A unit switched off hears nothing; at another speed than the unit's, bytes
                // arrive as noise and mean nothing.
                if (!poweredOn_)
                    continue;
                if (!atListeningSpeed()) {
                    ++garbled;
                    continue;
                }
                handleByte(chunk[i]);
            }
            if (garbled > 0)
                log(QStringLiteral("garbled"), {{QStringLiteral("count"), garbled}});
        }
        passOn(Clock::now());
        // Silence ends a while after it began, whatever the program sends meanwhile. Otherwise
        // an exchange stalls once nothing has moved either way for a while: bytes the adapter
        // holds are still on their way.
        const bool stalled =
            mode_ == Mode::Silent
                ? Clock::now() - silentSince_ > StallTime
                : held_.empty() && Clock::now() - std::max(lastByte_, lastPassedOn_) > StallTime;
        // A loader record that stalls is logged and discarded, but the loader mode is kept.
        if (mode_ == Mode::LoaderLine && !loaderLine_.isEmpty() && stalled) {
            log(QStringLiteral("firmware-stalled"),
                {{QStringLiteral("text"), QString::fromLatin1(loaderLine_)}});
            loaderLine_.clear();
        }
        // Loader modes are left out of this reset; every other mode but Idle returns to idle.
        if (mode_ != Mode::Idle && !loaderActive() && stalled) {
            log(QStringLiteral("stalled"), {{QStringLiteral("type"), blockType_}});
            resetToIdle();
        }
    }
    // An answer given just before the exit (--exit-after) still reaches the program.
    if (master_ >= 0)
        passOnAll();
    return exitCode_;
}

// Handles one byte heard at the listening speed, according to mode_.
void UnitSimulator::handleByte(uint8_t byte)
{
    switch (mode_) {
    case Mode::Idle:
        handleIdle(byte);
        break;
    case Mode::LinkCommand:
        handleLinkCommand(byte);
        break;
    case Mode::RxLength:
        // The length comes high byte first: 0x00 0x01 0x00 gives 256.
        blockLength_ = blockLength_ * 256 + byte;
        if (++lengthBytes_ < 3)
            break;
        placeRandomFault(blockLength_);
        // A refused length takes precedence over the length checks below.
        if (faults_.refuseLength != 0) {
            // Logged before the answer, so that whoever reads the log after the answer finds it.
            log(QStringLiteral("length-refused"),
                {{QStringLiteral("type"), blockType_},
                 {QStringLiteral("length"), static_cast<qint64>(blockLength_)}});
            sendByte(faults_.refuseLength);
            resetToIdle();
        } else if ((blockType_ == 2 && blockLength_ != ConfigurationImage::Size) ||
                   (blockType_ == 4 && (blockLength_ == 0 || blockLength_ > MaxPageRecord)) ||
                   (blockType_ == 5 && blockLength_ == 0)) {
            sendByte(InvalidLength);
            resetToIdle();
        } else if (blockType_ == 5 && blockLength_ > MaxVoiceBlock) {
            sendByte(OutOfMemory);
            resetToIdle();
        } else {
            if (faults_.garbage)
                sendGarbage();
            sendByte(Ack);
            mode_ = blockLength_ == 0 ? Mode::RxChecksum : Mode::RxData;
        }
        break;
    case Mode::RxData:
        blockData_.append(static_cast<char>(byte));
        // When countDataByte has moved the unit out of RxData, this byte gets no answer.
        countDataByte();
        if (mode_ != Mode::RxData)
            break;
        // The last data byte never gets BlockReady, even at a multiple of 64: a 128-byte block
        // gets it only after byte 64.
        if (static_cast<uint32_t>(blockData_.size()) == blockLength_) {
            mode_ = Mode::RxChecksum;
        } else if (blockData_.size() % 64 == 0) {
            if (faults_.garbage)
                sendGarbage();
            sendByte(BlockReady);
        }
        break;
    case Mode::RxChecksum:
        // The checksum also comes high byte first.
        checksumReceived_ = static_cast<uint16_t>(checksumReceived_ * 256 + byte);
        if (++checksumBytes_ == 2)
            finishReceive();
        break;
    case Mode::TxAwaitLengthAnswer:
        // ACK starts the body and NAK ends the exchange; any other byte ends it too and is then
        // read as the first byte of a new command.
        if (byte == Ack) {
            sendBlockBody();
        } else if (byte == Nak) {
            log(blockType_ == 3 ? QStringLiteral("upload") : QStringLiteral("status"),
                {{QStringLiteral("lengthRefused"), true}});
            resetToIdle();
        } else {
            resetToIdle();
            handleIdle(byte);
        }
        break;
    case Mode::TxAwaitChecksumAnswer:
        // Either answer ends the send, a NAK included: the block is not sent again.
        if (byte == Ack || byte == Nak) {
            finishSend(byte == Ack);
        } else {
            resetToIdle();
            handleIdle(byte);
        }
        break;
    case Mode::Silent:
        break;
    case Mode::LoaderCall:
    case Mode::LoaderLine:
    case Mode::LoaderDead:
        handleLoaderByte(byte);
        break;
    }
}

void UnitSimulator::handleIdle(uint8_t byte)
{
    // 0xAA starts a link command, 2, 4 and 5 start a block the unit receives, 3 and 8 start one it
    // sends, and any other byte is ignored.
    if (byte == 0xAA) {
        linkCommand_ = QByteArray(1, static_cast<char>(byte));
        mode_ = Mode::LinkCommand;
    } else if (byte == 2 || byte == 4 || byte == 5) {
        startReceive(byte);
    } else if (byte == 3 || byte == 8) {
        startSend(byte);
    }
}

void UnitSimulator::handleLinkCommand(uint8_t byte)
{
    static const QByteArray prefix("\xAA\xBA\xCA", 3);
    // A byte that breaks the prefix resets the command and is read again as a fresh first byte, so
    // 0xAA 0xAA 0xBA 0xCA 0xDA still connects.
    if (linkCommand_.size() < 3) {
        if (static_cast<uint8_t>(prefix[linkCommand_.size()]) != byte) {
            resetToIdle();
            handleIdle(byte);
            return;
        }
        linkCommand_.append(static_cast<char>(byte));
        return;
    }
    resetToIdle();
    // A fourth byte that is neither command byte is read again from idle.
    if (byte != 0xDA && byte != 0xDB) {
        handleIdle(byte);
        return;
    }
    const bool connect = byte == 0xDA;
    const QString event = connect ? QStringLiteral("connect") : QStringLiteral("disconnect");
    const bool answer = connect ? !options_.ignoreConnect : !options_.ignoreDisconnect;
    log(event, {{QStringLiteral("answered"), answer}});
    // The listening speed changes only when the command is answered, after the answer is queued.
    if (answer) {
        sendByte(UnitAnswer);
        if (connect)
            listeningSpeed_ = OnlineSpeed;
        else if (options_.resetSpeedOnDisconnect)
            listeningSpeed_ = options_.speed;
    }
    // Unanswered commands count toward --exit-after too.
    noteExchange(event);
}

void UnitSimulator::startReceive(uint8_t type)
{
    // The first call clears lateness from earlier bytes, so the figure logged at the end covers
    // this exchange alone.
    takeLateness(); // the figure is of this exchange's bytes
    blockType_ = type;
    blockLength_ = 0;
    lengthBytes_ = 0;
    blockData_.clear();
    checksumReceived_ = 0;
    checksumBytes_ = 0;
    dataBytesThisBlock_ = 0;
    mode_ = Mode::RxLength;
    chooseFaults();
}

// A good checksum is still answered with NAK while the nakChecksum fault is on; the log keeps the
// real result in checksumOk and the answer given in acknowledged.
void UnitSimulator::finishReceive()
{
    const uint16_t sum = sum16(blockData_);
    bool good = sum == checksumReceived_;
    if (good && faults_.nakChecksum) {
        good = false;
        if (naksLeft_ > 0)
            --naksLeft_;
    }

    QJsonObject fields{{QStringLiteral("length"), blockData_.size()},
                       {QStringLiteral("checksumOk"), sum == checksumReceived_},
                       {QStringLiteral("acknowledged"), good},
                       {QStringLiteral("bytes"), QString::fromLatin1(blockData_.toHex())},
                       {QStringLiteral("late"), takeLateness()}};
    QString event;
    switch (blockType_) {
    case 2:
        event = QStringLiteral("image");
        // Only an acknowledged image replaces the stored one that the next type 3 request sends
        // back.
        if (good)
            std::copy(blockData_.begin(), blockData_.end(), image_.begin());
        break;
    case 4:
        event = QStringLiteral("page");
        fields.insert(QStringLiteral("text"), QString::fromLatin1(blockData_));
        // Only acknowledged pages count toward the status text.
        pagesReceived_ += good;
        break;
    default:
        // Only type 5 reaches this case; its data is logged as the prompt table rather than in
        // hex.
        event = QStringLiteral("voice");
        fields.remove(QStringLiteral("bytes"));
        fields.insert(QStringLiteral("prompts"), promptTable(blockData_));
        if (good)
            voiceBlock_ = blockData_;
        break;
    }
    log(event, fields);
    // The log entry is written before the answer, so it is already in the log when the program
    // gets the answer.
    sendByte(good ? Ack : Nak);
    resetToIdle();
    noteExchange(event);
}

// Sends the stored configuration image for type 3 and the status text for type 8, after choosing
// this block's faults.
void UnitSimulator::startSend(uint8_t type)
{
    takeLateness(); // the figure is of this exchange's bytes
    blockType_ = type;
    dataBytesThisBlock_ = 0;
    chooseFaults();
    outgoing_ = type == 3 ? QByteArray(reinterpret_cast<const char*>(image_.data()),
                                       ConfigurationImage::Size)
                          : statusText();
    placeRandomFault(static_cast<uint32_t>(outgoing_.size()));
    uint32_t announced = static_cast<uint32_t>(outgoing_.size());
    // --upload-length changes only the announced length, and the body below still has the real
    // size.
    if (type == 3 && faults_.uploadLength >= 0)
        announced = static_cast<uint32_t>(faults_.uploadLength);
    // The 24-bit length goes high byte first: 300 gives 0x00 0x01 0x2C.
    QByteArray length(3, 0);
    length[0] = static_cast<char>((announced >> 16) & 0xFF);
    length[1] = static_cast<char>((announced >> 8) & 0xFF);
    length[2] = static_cast<char>(announced & 0xFF);
    send(length);
    mode_ = Mode::TxAwaitLengthAnswer;
}

// Runs are cut to end exactly at the silent-after or hang-up-after count: silentAfter 100 gives
// runs of 64 and 36, and the method returns as soon as a fault has made the unit silent or closed
// the line.
void UnitSimulator::sendBlockBody()
{
    // Data bytes go out without pauses; the faults may cut them short.
    for (qsizetype offset = 0; offset < outgoing_.size() && !exitRequested_;) {
        qsizetype take = std::min<qsizetype>(64, outgoing_.size() - offset);
        for (const int limit : {faults_.silentAfter, faults_.hangupAfter})
            if (limit >= 0)
                take = std::min<qsizetype>(take, std::max(0, limit - dataBytesThisBlock_));
        if (take > 0)
            send(outgoing_.mid(offset, take));
        else
            applyDataLimits(); // a limit of 0 bytes: the fault comes before the first one
        offset += take;
        for (qsizetype i = 0; i < take; ++i)
            countDataByte();
        if (mode_ == Mode::Silent || master_ < 0)
            return;
    }
    // The checksum covers the real data even when a different length was announced, and
    // --corrupt-checksum adds one to it.
    uint16_t sum = sum16(outgoing_);
    if (faults_.corruptChecksum)
        sum = static_cast<uint16_t>(sum + 1);
    QByteArray checksum(2, 0);
    checksum[0] = static_cast<char>(sum >> 8);
    checksum[1] = static_cast<char>(sum & 0xFF);
    send(checksum);
    mode_ = Mode::TxAwaitChecksumAnswer;
}

void UnitSimulator::finishSend(bool acknowledged)
{
    const QString event = blockType_ == 3 ? QStringLiteral("upload") : QStringLiteral("status");
    QJsonObject fields{{QStringLiteral("length"), outgoing_.size()},
                       {QStringLiteral("acknowledged"), acknowledged},
                       {QStringLiteral("late"), takeLateness()}};
    if (blockType_ == 8)
        fields.insert(QStringLiteral("text"), QString::fromLatin1(outgoing_));
    log(event, fields);
    resetToIdle();
    noteExchange(event);
}

// Only the mode and the partial link command are reset; startReceive and startSend reset the block
// fields.
void UnitSimulator::resetToIdle()
{
    mode_ = Mode::Idle;
    linkCommand_.clear();
}

// Queues the bytes in runs of up to 64, each with the time it reaches the far end and the time it
// is due; passOn at the end writes whatever is already due, so without wire time or a turnaround
// delay the bytes go out at once.
void UnitSimulator::send(const QByteArray& bytes)
{
    if (master_ < 0)
        return;
    const auto perByte =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(byteSeconds_));
    const auto turnaround = std::chrono::milliseconds(options_.turnaroundDelayMs);
    for (qsizetype offset = 0; offset < bytes.size();) {
        const qsizetype take = std::min<qsizetype>(64, bytes.size() - offset);
        const auto now = Clock::now();
        // When the bytes are ready to go, when they reach the adapter, and when the adapter
        // passes them on.
        Clock::time_point ready = now;
        Clock::time_point reached = now;
        if (options_.wireTime) {
            // An answer starts once what it answers has fully arrived and the line is free; the
            // bytes reach the far end when they would have crossed the wire.
            ready = std::max({txClock_, rxClock_, now});
            txClock_ = ready + perByte * take;
            reached = txClock_;
        }
        Clock::time_point due = reached;
        if (turnaround > Clock::duration::zero()) {
            // The adapter gathers what comes and lets all of it go when the timer that the
            // first byte started runs out; bytes that reach it after that begin a new burst.
            if (!adapterRelease_ || reached > *adapterRelease_)
                adapterRelease_ = std::max(ready, adapterRelease_.value_or(ready)) + turnaround;
            due = std::max(reached, *adapterRelease_);
        }
        held_.push_back({bytes.mid(offset, take), reached, due});
        offset += take;
    }
    passOn(Clock::now());
}

// Writes the runs due by upTo, in order, and measures each run's lateness against the clock at the
// time of writing; a failed write discards every held run.
void UnitSimulator::passOn(Clock::time_point upTo)
{
    while (!held_.empty() && held_.front().due <= upTo) {
        const QByteArray bytes = held_.front().bytes;
        const Clock::duration late = std::max(Clock::now() - held_.front().due, Clock::duration{});
        ++latenessRuns_;
        latenessTotal_ += late;
        latenessMax_ = std::max(latenessMax_, late);
        held_.pop_front();
        if (!writeToProgram(bytes))
            held_.clear();
    }
}

void UnitSimulator::pullAdapter()
{
    // The unit hangs up after its last byte has crossed the wire (at once without wire time).
    // An adapter pulled then is gone with what it had gathered and not yet passed on, as a real
    // one is: those bytes are dropped, not delivered early, and the log says how many.
    if (!held_.empty()) {
        const Clock::time_point lastReached = held_.back().reached;
        // Blocks until the last run has crossed the wire.
        std::this_thread::sleep_until(lastReached);
        passOn(lastReached);
    }
    qsizetype dropped = 0;
    for (const HeldBytes& run : held_)
        dropped += run.bytes.size();
    held_.clear();
    // The next line starts with no burst open.
    adapterRelease_.reset();
    if (dropped > 0)
        log(QStringLiteral("adapter-dropped"), {{QStringLiteral("count"), dropped}});
}

// Blocks until every held run has been written at its due time.
void UnitSimulator::passOnAll()
{
    while (!held_.empty()) {
        std::this_thread::sleep_until(held_.front().due);
        passOn(held_.front().due);
    }
}

// Loops over partial writes: EAGAIN waits up to 100 ms for room, EINTR and zero-byte writes retry,
// and any other error returns false; it also returns false once the line is closed.
bool UnitSimulator::writeToProgram(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t n =
            ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    lastPassedOn_ = Clock::now();
    return master_ >= 0;
}

// 8 data bits, no parity and one stop bit make 10 bits, so at 9600 baud byteSeconds_ is 1/960 s; a
// speed of 0 or an unreadable line leaves both values at 0, which makes wire time zero.
void UnitSimulator::readLineSettings()
{
    termios t{};
    lineSpeed_ = 0;
    byteSeconds_ = 0;
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0)
        return;
    lineSpeed_ = LineSettings::baudRateOf(t);
    const tcflag_t size = t.c_cflag & CSIZE;
    const int dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    const int bits = 1 + dataBits + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    byteSeconds_ = lineSpeed_ == 0 ? 0.0 : static_cast<double>(bits) / lineSpeed_;
}

// The baud rate reported is the value last read by readLineSettings; with CMSPAR set, odd and even
// parity are reported as mark and space.
QJsonObject UnitSimulator::lineSettings() const
{
    termios t{};
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0)
        return {};
    const tcflag_t size = t.c_cflag & CSIZE;
    QString parity = QStringLiteral("none");
    if (t.c_cflag & PARENB) {
        if (t.c_cflag & CMSPAR)
            parity = (t.c_cflag & PARODD) ? QStringLiteral("mark") : QStringLiteral("space");
        else
            parity = (t.c_cflag & PARODD) ? QStringLiteral("odd") : QStringLiteral("even");
    }
    return {{QStringLiteral("baud"), static_cast<qint64>(lineSpeed_)},
            {QStringLiteral("dataBits"), size == CS5   ? 5
                                         : size == CS6 ? 6
                                         : size == CS7 ? 7
                                                       : 8},
            {QStringLiteral("parity"), parity},
            {QStringLiteral("stopBits"), (t.c_cflag & CSTOPB) ? 2 : 1},
            {QStringLiteral("rtsCts"), (t.c_cflag & CRTSCTS) != 0},
            {QStringLiteral("xonXoff"), (t.c_iflag & (IXON | IXOFF)) != 0}};
}

// Returns the lateness figures gathered since the last call and resets them; the mean uses integer
// division and is 0 when no run was passed on.
QJsonObject UnitSimulator::takeLateness()
{
    using std::chrono::microseconds;
    const auto us = [](Clock::duration d) {
        return static_cast<qint64>(std::chrono::duration_cast<microseconds>(d).count());
    };
    const QJsonObject lateness{
        {QStringLiteral("runs"), latenessRuns_},
        {QStringLiteral("meanUs"), latenessRuns_ == 0 ? 0 : us(latenessTotal_ / latenessRuns_)},
        {QStringLiteral("maxUs"), us(latenessMax_)}};
    latenessRuns_ = 0;
    latenessTotal_ = latenessMax_ = Clock::duration{};
    return lateness;
}

// Does nothing without --log; each entry gets the event name, the milliseconds since started_ and
// the current line settings, and is flushed at once so that a reader sees it straight away.
void UnitSimulator::log(const QString& event, QJsonObject fields)
{
    if (!logFile_.isOpen())
        return;
    fields.insert(QStringLiteral("event"), event);
    fields.insert(QStringLiteral("t"),
                  static_cast<qint64>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_)
                          .count()));
    fields.insert(QStringLiteral("line"), lineSettings());
    logFile_.write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
    logFile_.flush();
}

// Counts only the matching events: with --exit-after page:3 the third page requests the exit, and
// any answer already queued is still delivered at the end of serve.
void UnitSimulator::noteExchange(const QString& event)
{
    if (event == options_.exitAfterEvent && ++exchangesToExit_ >= options_.exitAfterCount)
        exitRequested_ = true;
}

// The request counter goes up even when --status-text replaces the text; the unit's own text
// separates its lines with CR LF.
QByteArray UnitSimulator::statusText()
{
    ++statusRequests_;
    if (options_.statusText)
        return *options_.statusText;
    const auto uptime =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
    return QStringLiteral("Tavolux unit (simulated)\r\nPages received: %1\r\nStatus request: "
                          "%2\r\nUp for %3 s\r\nTime: %4")
        .arg(pagesReceived_)
        .arg(statusRequests_)
        .arg(uptime)
        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
        .toLatin1();
}
