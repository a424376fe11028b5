// The simulated unit's turnaround delay: what it sends is held as a USB adapter holds what it
// received until its latency timer runs out, alone or with wire time and the line's faults.
#include "../support/SimulatedUnit.h"

#include "SerialPort.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <numeric>

namespace {

const QByteArray ConnectCommand("\xAA\xBA\xCA\xDA", 4);
constexpr uint8_t UnitAnswer = 0xA6;
constexpr int DelayMs = 300;

class UnitSimulatorTurnaround : public ::testing::Test {
protected:
    void start(const QStringList& options)
    {
        unit_ = std::make_unique<SimulatedUnit>(
            QStringList{QStringLiteral("--turnaround-delay"), QString::number(DelayMs)} + options);
        ASSERT_TRUE(unit_->started());
        ASSERT_TRUE(port_.Open(unit_->path(), 9600, 8, 0, 0, 1, 1))
            << port_.GetErrorText().toStdString();
        port_.SetReadTimeout(5000);
    }

    // Sends bytes and times how long until count bytes have come back.
    QByteArray exchange(const QByteArray& sent, int count, qint64* ms)
    {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(
            port_.Write(reinterpret_cast<const uint8_t*>(sent.constData()), int(sent.size())));
        QByteArray got(count, 0);
        port_.Read(reinterpret_cast<uint8_t*>(got.data()), count);
        *ms = clock.elapsed();
        return got.left(port_.LastReadCount());
    }

    std::unique_ptr<SimulatedUnit> unit_;
    SerialPort port_;
};

} // namespace

TEST_F(UnitSimulatorTurnaround, AnswersComeOnlyOnceTheDelayHasRunOut)
{
    for (const QStringList& options : {QStringList{}, QStringList{QStringLiteral("--wire-time")}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        start(options);
        qint64 ms = 0;
        EXPECT_EQ(exchange(ConnectCommand, 1, &ms), QByteArray(1, static_cast<char>(UnitAnswer)));
        EXPECT_GE(ms, DelayMs);
        port_.Close();
    }
}

TEST_F(UnitSimulatorTurnaround, WhatIsReadyWithinOneDelayArrivesTogether)
{
    start({});
    // A page record sent in one go: the unit answers its length, every 64 data bytes and its
    // checksum at once, and the adapter lets all five answers go together.
    const QByteArray text(200, 'p');
    const uint16_t sum =
        std::accumulate(text.begin(), text.end(), uint16_t{0}, [](uint16_t total, char c) {
            return static_cast<uint16_t>(total + static_cast<uint8_t>(c));
        });
    QByteArray block("\x04\x00\x00\xC8", 4);
    block += text;
    block.append(static_cast<char>(sum >> 8)).append(static_cast<char>(sum & 0xFF));
    qint64 first = 0;
    EXPECT_EQ(exchange(block, 1, &first), QByteArray("\x06", 1));
    EXPECT_GE(first, DelayMs);
    port_.SetReadTimeout(DelayMs / 2);
    uint8_t rest[4] = {};
    ASSERT_TRUE(port_.Read(rest, 4)) << "the answers came apart";
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(rest), 4), QByteArray("\xF6\xF6\xF6\x06", 4));
    ASSERT_TRUE(unit_->waitForEvents(QStringLiteral("page"), 1));
}

// The unit hangs up once its bytes have crossed the wire, as if the adapter were pulled then:
// what the adapter still held is lost with it, and the line breaks without it. Plugged in again,
// the adapter holds the unit's answers just the same.
TEST_F(UnitSimulatorTurnaround, AHangUpLosesWhatTheAdapterHeld)
{
    start({QStringLiteral("--wire-time"), QStringLiteral("--hangup-after"), QStringLiteral("100"),
           QStringLiteral("--replug-after"), QStringLiteral("200")});
    // An upload: the unit announces the image's length, and after the program's ACK sends 100
    // bytes of it (0.1 s on the wire at 9600 baud, within the delay) and hangs up.
    qint64 ms = 0;
    EXPECT_EQ(exchange(QByteArray("\x03", 1), 3, &ms), QByteArray("\x00\x1E\x3A", 3));
    EXPECT_GE(ms, DelayMs);
    EXPECT_EQ(exchange(QByteArray("\x06", 1), 100, &ms), QByteArray());
    EXPECT_EQ(port_.TakeError(), static_cast<uint32_t>(EIO));
    ASSERT_TRUE(unit_->waitForEvents(QStringLiteral("adapter-dropped"), 1));
    EXPECT_EQ(unit_->events(QStringLiteral("adapter-dropped"))
                  .first()
                  .value(QStringLiteral("count"))
                  .toInt(),
              100);

    ASSERT_TRUE(QTest::qWaitFor([&] { return port_.Reopen(); }, 5000))
        << port_.GetErrorText().toStdString();
    EXPECT_EQ(exchange(ConnectCommand, 1, &ms), QByteArray(1, static_cast<char>(UnitAnswer)));
    EXPECT_GE(ms, DelayMs);
    EXPECT_EQ(unit_->events(QStringLiteral("unplugged")).size(), 1);
}
