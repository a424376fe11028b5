// The simulated unit's wire time: no byte of its answers reaches the program before it could
// have crossed a real line at the line's speed, counted from the moment the program began to
// send what it answers. A unit that woke early for a byte that is due, or passed a run of bytes
// on as soon as the first of them was due, would be faster than the line it plays.
#include "../support/SimulatedUnit.h"

#include "SerialPort.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the program sends at once, and how many bytes the unit sends back before the next step.
struct Step {
    QByteArray sent;
    int answered;
};

QByteArray withChecksum(const QByteArray& data)
{
    uint16_t sum = 0;
    for (const char c : data)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    return data + QByteArray(1, static_cast<char>(sum >> 8)) +
           QByteArray(1, static_cast<char>(sum & 0xFF));
}

} // namespace

TEST(UnitSimulatorWireTime, NoAnsweringByteArrivesBeforeItCouldHaveCrossedTheLine)
{
    struct Case {
        const char* what;
        uint32_t speed;
        QStringList options;
        std::vector<Step> steps;
    };
    const QByteArray text(100, 'p');
    const QByteArray statusText(100, 's');
    const Case cases[] = {
        // The unit answers the length, the first 64 data bytes and the checksum, each only
        // once they have come.
        {"a page record",
         9600,
         {},
         {{QByteArray("\x04\x00\x00\x64", 4), 1},
          {text.left(64), 1},
          {withChecksum(text).mid(64), 1}}},
        // The unit's own block: its length, then after the program's ACK its text and checksum.
        {"a status text",
         9600,
         {QStringLiteral("--status-text"), QString::fromLatin1(statusText)},
         {{QByteArray("\x08", 1), 3}, {QByteArray("\x06", 1), 102}}},
        // The image crosses in 121 runs of 64 bytes, each due at a moment of its own.
        {"the configuration image",
         115200,
         {QStringLiteral("--speed"), QStringLiteral("115200")},
         {{QByteArray("\x03", 1), 3}, {QByteArray("\x06", 1), 7738 + 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedUnit unit(QStringList{QStringLiteral("--wire-time")} + c.options);
        ASSERT_TRUE(unit.started());
        SerialPort port;
        ASSERT_TRUE(port.Open(unit.path(), c.speed, 8, 0, 0, 1, 1))
            << port.GetErrorText().toStdString();
        port.SetReadTimeout(5000);
        const double nsPerByte = 10 * 1e9 / c.speed; // 8N1
        for (const Step& step : c.steps) {
            QElapsedTimer clock;
            clock.start();
            ASSERT_TRUE(port.Write(reinterpret_cast<const uint8_t*>(step.sent.constData()),
                                   static_cast<int>(step.sent.size())));
            for (int received = 1; received <= step.answered; ++received) {
                ASSERT_NE(port.ReadByte(), -1) << "byte " << received << " did not come";
                const double earliest = (step.sent.size() + received) * nsPerByte;
                ASSERT_GE(static_cast<double>(clock.nsecsElapsed()), earliest)
                    << "byte " << received << " of " << step.answered << " after "
                    << step.sent.size() << " sent";
            }
        }
    }
}
