#include "SerialPort.h"
#include "../support/PseudoTerminal.h"
#include "../support/UnprivilegedUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <linux/serial.h>
#include <thread>

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty_.isOpen());
        ASSERT_TRUE(port_.Open(pty_.slavePath(), 9600, 8, 0, 0, 1, 1))
            << port_.GetErrorText().toStdString();
    }

    PseudoTerminal pty_;
    SerialPort port_;
};

qint64 millisecondsFor(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.elapsed();
}

} // namespace

TEST(SerialPortNames, NormaliseToDevicePaths)
{
    // A name with a slash is a path, relative ones from the working directory; a bare name is
    // below /dev/; COMn keeps the mapping that settings from the other platform rely on.
    const QString here = QDir::currentPath();
    struct Case {
        const char* given;
        QString expected;
    };
    const Case cases[] = {
        {"COM1", QStringLiteral("/dev/ttyS0")},
        {"com1", QStringLiteral("/dev/ttyS0")},
        {"COM12", QStringLiteral("/dev/ttyS11")},
        {"com3:", QStringLiteral("/dev/ttyS2")},
        {"ttyUSB0", QStringLiteral("/dev/ttyUSB0")},
        {"ttyACM0", QStringLiteral("/dev/ttyACM0")},
        {"/dev/ttyUSB1", QStringLiteral("/dev/ttyUSB1")},
        {"/tmp/tavolux-unit", QStringLiteral("/tmp/tavolux-unit")},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0")},
        {"build/demo/unit", here + QStringLiteral("/build/demo/unit")},
        {"./unit", here + QStringLiteral("/unit")},
        {"pts/3", here + QStringLiteral("/pts/3")},
        {"../COM1", QFileInfo(here).path() + QStringLiteral("/COM1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialPort::NormalizeName(QString::fromLatin1(c.given)), c.expected) << c.given;
}

TEST(SerialPortLifecycle, DefaultsClosedPortsAndFailedOpens)
{
    SerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Close());
    EXPECT_EQ(port.GetReadTimeout(), Channel::NoTimeLimit);
    EXPECT_EQ(port.GetWriteTimeout(), Channel::NoTimeLimit);
    EXPECT_EQ(port.GetTypeName(), QStringLiteral("RS-232"));
    EXPECT_EQ(port.GetErrorText(), QStringLiteral("No error."));

    // "9600,n,8,1,x" with DTR on and the XON/XOFF characters and limits.
    const LineSettings& s = port.GetLineSettings();
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.byteSize, 8);
    EXPECT_EQ(s.parity, LineSettings::NoParity);
    EXPECT_EQ(s.stopBits, LineSettings::OneStopBit);
    EXPECT_TRUE(s.outX);
    EXPECT_TRUE(s.inX);
    EXPECT_EQ(s.dtrControl, LineSettings::DtrControl::Enable);
    EXPECT_EQ(s.xonChar, 0x11);
    EXPECT_EQ(s.xoffChar, 0x13);
    EXPECT_EQ(s.xonLimit, 7680);
    EXPECT_EQ(s.xoffLimit, 8960);
    EXPECT_EQ(port.GetHandshakeMode(), 2);
    EXPECT_EQ(port.GetFlowMode(), 2);

    // Setters work on a closed port and change only the stored settings.
    EXPECT_TRUE(port.SetBaudRate(19200));
    EXPECT_TRUE(port.SetStopBits(2));
    EXPECT_EQ(port.GetBaudRate(), 19200u);
    EXPECT_EQ(port.GetStopBits(), 2);

    // A failed open keeps the normalised name and the system's reason.
    EXPECT_FALSE(port.Open(QStringLiteral("ttyNoSuchPort7"), 9600, 8, 0, 0, 1, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetName(), QStringLiteral("/dev/ttyNoSuchPort7"));
    EXPECT_NE(port.GetErrorText(), QStringLiteral("No error."));
    EXPECT_EQ(port.TakeError(), static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(port.TakeError(), 0u);

    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("not-a-port")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(port.Open(plain.fileName(), 9600, 8, 0, 0, 1, 1));
    EXPECT_EQ(port.TakeError(), static_cast<uint32_t>(ENOTTY));
}

TEST_F(SerialPortTest, ASecondOpenOfTheSamePortIsBusy)
{
    EXPECT_EQ(port_.GetName(), pty_.slavePath());
    SerialPort second;
    EXPECT_FALSE(second.Open(pty_.slavePath(), 9600, 8, 0, 0, 1, 1));
    // The system's "busy" alone leaves the user guessing who holds the port.
    EXPECT_TRUE(second.GetErrorText().contains(QStringLiteral("another program")))
        << second.GetErrorText().toStdString();
    EXPECT_EQ(second.TakeError(), static_cast<uint32_t>(EBUSY));

    EXPECT_TRUE(port_.Close());
    EXPECT_FALSE(port_.Close());
    EXPECT_TRUE(second.Open(pty_.slavePath(), 9600, 8, 0, 0, 1, 1));
}

TEST_F(SerialPortTest, CloseGivesUpTheExclusiveUseWhileTheFarEndStaysOpen)
{
    // The flag belongs to the terminal, not to the descriptor: left set, it keeps every
    // ordinary user out until the other side closes too.
    if (!pty_.tellsExclusiveUse())
        GTEST_SKIP() << "this system does not tell a line's exclusive use";
    int exclusive = -1;
    ASSERT_EQ(::ioctl(pty_.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ASSERT_TRUE(port_.Close());
    ASSERT_EQ(::ioctl(pty_.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);

    {
        SerialPort dropped(pty_.slavePath(), 9600, 8, 0, 0, 1, 1);
        ASSERT_TRUE(dropped.IsOpen());
    }
    ASSERT_EQ(::ioctl(pty_.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);

    // An open that fails at the line settings lets go of the port as well.
    EXPECT_FALSE(port_.Open(pty_.slavePath(), 12345, 8, 0, 0, 1, 1));
    ASSERT_EQ(::ioctl(pty_.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

TEST_F(SerialPortTest, AnOrdinaryUserGetsThePortOnceItIsClosed)
{
    // Root passes the exclusive flag, so the one it would keep out is the ordinary user who
    // opens the port next, while the unit's side stays open.
    ASSERT_EQ(::fchmod(pty_.slave(), 0666), 0);
    const QString path = pty_.slavePath();
    auto openAsOrdinaryUser = [&] {
        return runAsUnprivilegedUser([&] {
            SerialPort other;
            if (other.Open(path, 9600, 8, 0, 0, 1, 1))
                return 0;
            std::fprintf(stderr, "%s\n", qPrintable(other.GetErrorText()));
            return other.TakeError() == EBUSY ? 1 : 2;
        });
    };
    EXPECT_EQ(openAsOrdinaryUser(), 1) << "held by the port under test";
    ASSERT_TRUE(port_.Close());
    EXPECT_EQ(openAsOrdinaryUser(), 0);
}

TEST_F(SerialPortTest, AnOpenSucceedsWhereTheDriverRefusesLowLatency)
{
    // A pseudo-terminal has no serial driver settings at all: the request for low latency is
    // refused, and the port opens and works as ever, with nothing to tell the user.
    serial_struct serial{};
    ASSERT_NE(::ioctl(pty_.slave(), TIOCGSERIAL, &serial), 0);
    ASSERT_EQ(errno, ENOTTY);
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_FALSE(port_.LowLatency());
    EXPECT_EQ(port_.TakeError(), 0u);
    EXPECT_EQ(port_.TakeRefusal(), QString());
    EXPECT_TRUE(port_.WriteString("ok"));
    EXPECT_EQ(pty_.receive(2), QByteArray("ok"));

    ASSERT_TRUE(port_.Reopen());
    EXPECT_FALSE(port_.LowLatency());
    ASSERT_TRUE(port_.Close());
    EXPECT_FALSE(port_.LowLatency());
}

TEST_F(SerialPortTest, AHangUpDuringAReadEndsItWithABrokenLine)
{
    // The read is already waiting when the far end goes: a hung-up terminal reports itself
    // readable for ever while handing out nothing, which must not pass for "no bytes yet".
    port_.SetReadTimeout(3000);
    std::thread farEnd([this] {
        QThread::msleep(200);
        pty_.hangUp();
    });
    uint8_t byte = 0;
    bool read = true;
    const qint64 ms = millisecondsFor([&] { read = port_.Read(&byte, 1); });
    farEnd.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(port_.LastReadCount(), 0);
    EXPECT_EQ(port_.TakeError(), static_cast<uint32_t>(EIO));
    EXPECT_LT(ms, 2500);
}

TEST_F(SerialPortTest, TimeoutsAreScaledByTheSpeed)
{
    struct Case {
        uint32_t rate;
        int32_t given;
        int32_t stored;
    };
    for (const Case& c :
         {Case{300, 40, 400}, Case{1200, 40, 200}, Case{2400, 40, 40}, Case{9600, 40, 40},
          Case{1200, Channel::NoTimeLimit, Channel::NoTimeLimit}}) {
        ASSERT_TRUE(port_.SetBaudRate(c.rate));
        port_.SetReadTimeout(c.given);
        port_.SetWriteTimeout(c.given);
        EXPECT_EQ(port_.GetReadTimeout(), c.stored) << c.rate;
        EXPECT_EQ(port_.GetWriteTimeout(), c.stored) << c.rate;
        EXPECT_EQ(port_.GetTimeoutFactor(), c.rate == 300 ? 10 : c.rate == 1200 ? 5 : 1);
    }

    // Nothing arrives: ReadByte gives -1, and only after the scaled time-out.
    ASSERT_TRUE(port_.SetBaudRate(1200));
    port_.SetReadTimeout(40);
    int byte = 0;
    const qint64 waited = millisecondsFor([&] { byte = port_.ReadByte(); });
    EXPECT_EQ(byte, -1);
    EXPECT_GE(waited, 195);
    EXPECT_LT(waited, 3000);
}

TEST_F(SerialPortTest, ReadHandsOutWhatCameAndRecordsTheCount)
{
    port_.SetReadTimeout(100);
    pty_.send("abc");
    uint8_t buffer[10] = {};
    EXPECT_FALSE(port_.Read(buffer, 10));
    EXPECT_EQ(port_.LastReadCount(), 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 3), QByteArray("abc"));
    EXPECT_EQ(port_.TakeError(), 0u); // a time-out is not a system error

    // Read(buffer, 0) with bytes waiting makes no device read.
    pty_.send("xyz");
    ASSERT_TRUE(pty_.waitUntilWaiting(3));
    const uint64_t before = port_.DeviceReadCount();
    EXPECT_TRUE(port_.Read(buffer, 0));
    EXPECT_EQ(port_.DeviceReadCount(), before);
    EXPECT_EQ(port_.BufferedCount(), 0);
    EXPECT_EQ(port_.LastReadCount(), 0);

    // A one-byte read fetches everything waiting; the rest is handed out without the device.
    EXPECT_EQ(port_.ReadByte(), 'x');
    EXPECT_EQ(port_.BufferedCount(), 2);
    const uint64_t afterFetch = port_.DeviceReadCount();
    EXPECT_EQ(port_.ReadByte(), 'y');
    EXPECT_EQ(port_.ReadByte(), 'z');
    EXPECT_EQ(port_.DeviceReadCount(), afterFetch);
}

TEST_F(SerialPortTest, ReadReturnsAsSoonAsTheBytesAreThere)
{
    port_.SetReadTimeout(5000);
    pty_.send("12");
    ASSERT_TRUE(pty_.waitUntilWaiting(2));
    uint8_t one = 0;
    ASSERT_TRUE(port_.Read(&one, 1)); // "2" now waits in the receive buffer
    ASSERT_EQ(port_.BufferedCount(), 1);

    std::thread later([this] {
        QThread::msleep(100);
        pty_.send("34");
    });
    uint8_t buffer[3] = {};
    bool ok = false;
    const qint64 waited = millisecondsFor([&] { ok = port_.Read(buffer, 3); });
    later.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 3), QByteArray("234"));
    EXPECT_LT(waited, 2500);
}

TEST_F(SerialPortTest, PurgeEmptiesWhatWasBuffered)
{
    port_.SetReadTimeout(50);
    pty_.send("0123456789");
    ASSERT_TRUE(pty_.waitUntilWaiting(10));
    EXPECT_EQ(port_.ReadByte(), '0');
    EXPECT_EQ(port_.BufferedCount(), 9);
    port_.PurgeInput();
    EXPECT_EQ(port_.BufferedCount(), 0);
    EXPECT_EQ(port_.ReadByte(), -1);
}

TEST_F(SerialPortTest, WritesLinesStringsAndPartialWrites)
{
    struct Case {
        QByteArray text;
        QByteArray wire;
    };
    for (const Case& c : {Case{"AB", "AB\r\n"}, Case{"A\r\nB", "A\r\nB"}, Case{"", "\r\n"},
                          Case{"A\rB", "A\rB\r\n"}}) {
        ASSERT_TRUE(port_.WriteLine(c.text));
        EXPECT_EQ(pty_.receive(c.wire.size()), c.wire) << c.text.toStdString();
    }

    EXPECT_TRUE(port_.WriteString(QByteArray("\xAA\xBA\xCA\xDA", 4)));
    EXPECT_EQ(port_.LastWriteCount(), 4);
    EXPECT_EQ(pty_.receive(4), QByteArray("\xAA\xBA\xCA\xDA", 4));
    EXPECT_TRUE(port_.WriteString(QByteArray()));
    EXPECT_EQ(port_.LastWriteCount(), 0);
    EXPECT_TRUE(port_.WriteByte(0x1E5));
    EXPECT_EQ(pty_.receive(1), QByteArray("\xE5", 1));

    // Nobody reads the far end: the write stops at its time-out and says how much went out.
    port_.SetWriteTimeout(200);
    const QByteArray big(4 << 20, 'x');
    EXPECT_FALSE(port_.Write(reinterpret_cast<const uint8_t*>(big.constData()),
                             static_cast<int>(big.size())));
    EXPECT_GT(port_.LastWriteCount(), 0);
    EXPECT_LT(port_.LastWriteCount(), big.size());
    EXPECT_EQ(port_.TakeError(), static_cast<uint32_t>(ETIMEDOUT));
}

TEST_F(SerialPortTest, ReadLineStopsAtLineEndsSizeAndDeadline)
{
    port_.SetReadTimeout(300);
    pty_.send("OK\rNEXT\n12345678");
    QByteArray line;
    ASSERT_TRUE(port_.ReadLine(line, 80, false));
    EXPECT_EQ(line, QByteArray("OK\r"));
    ASSERT_TRUE(port_.ReadLine(line, 80, true));
    EXPECT_EQ(line, QByteArray("OK\rNEXT\n"));
    ASSERT_TRUE(port_.ReadLine(line, 5, false)); // four characters fit; the fifth byte is dropped
    EXPECT_EQ(line, QByteArray("1234"));
    EXPECT_FALSE(port_.ReadLine(line, 80, false)); // "678" and then nothing: the deadline passes
    EXPECT_EQ(line, QByteArray("678"));
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice)
{
    ASSERT_TRUE(port_.Configure(19200, 8, LineSettings::NoParity, LineSettings::TwoStopBits, 3, 3));
    termios t = pty_.masterSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

    // Each setter keeps the other settings.
    ASSERT_TRUE(port_.SetBaudRate(57600));
    t = pty_.masterSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(port_.GetStopBits(), LineSettings::TwoStopBits);
    EXPECT_EQ(port_.GetHandshakeMode(), 3);
    EXPECT_EQ(port_.GetFlowMode(), 3);

    ASSERT_TRUE(port_.SetHandshakeMode(1));
    ASSERT_TRUE(port_.SetFlowMode(1));
    t = pty_.masterSettings();
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
    EXPECT_EQ(port_.GetBaudRate(), 57600u);

    ASSERT_TRUE(port_.SetFlowMode(2));
    ASSERT_TRUE(port_.SetHandshakeMode(2));
    t = pty_.masterSettings();
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);

    // A speed with no termios code is refused and the port keeps working.
    EXPECT_FALSE(port_.SetBaudRate(12345));
    EXPECT_EQ(port_.TakeError(), static_cast<uint32_t>(EINVAL));
}

// A pseudo-terminal, as a network serial bridge presents, runs 8 data bits without parity
// whatever it is told. The port opens with what the device takes, records only that (read back
// from the device), and says once what it did not take; every later open works the same.
TEST_F(SerialPortTest, SettingsTheDeviceRefusesAreNotRecordedAndAreSaidOnce)
{
    port_.Close();
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        SerialPort port;
        ASSERT_TRUE(port.Open(pty_.slavePath(), 1200, 7, LineSettings::EvenParity,
                              LineSettings::TwoStopBits, 1, 1))
            << port.GetErrorText().toStdString();
        const termios held = pty_.masterSettings();
        EXPECT_EQ(cfgetospeed(&held), static_cast<speed_t>(B1200));
        EXPECT_TRUE(held.c_cflag & CSTOPB);
        EXPECT_EQ(port.GetBaudRate(), 1200u);
        EXPECT_EQ(port.GetByteSize(), 8);
        EXPECT_EQ(port.GetParity(), LineSettings::NoParity);
        EXPECT_EQ(port.GetStopBits(), LineSettings::TwoStopBits);
        EXPECT_EQ(port.TakeRefusal(),
                  QStringLiteral("The port does not take 7 data bits, even parity; it runs with "
                                 "8 data bits, no parity."));
        EXPECT_EQ(port.TakeRefusal(), QString());

        // The other settings still reach the device, and asking again is said again.
        EXPECT_TRUE(port.SetBaudRate(115200));
        EXPECT_TRUE(port.SetByteSize(8));
        EXPECT_EQ(port.TakeRefusal(), QString());
        EXPECT_TRUE(port.SetParity(LineSettings::OddParity));
        EXPECT_EQ(port.GetParity(), LineSettings::NoParity);
        EXPECT_EQ(port.GetBaudRate(), 115200u);
        EXPECT_TRUE(port.TakeRefusal().contains(QStringLiteral("odd parity")));
    }
}

TEST(SerialPortModes, ReadBackTellsApartOnlyWhatTheSettingsCan)
{
    struct Case {
        int set;
        int handshakeBack;
        int flowBack;
    };
    // Mode 0 and values above 6 keep the side as it was (here: mode 1 from the first call).
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 1}, Case{5, 1, 1},
                          Case{6, 1, 1}, Case{0, 1, 1}, Case{7, 1, 1}}) {
        SerialPort port;
        ASSERT_TRUE(port.Configure(0, 0, 0, 0, 1, 1));
        ASSERT_TRUE(port.SetHandshakeMode(c.set));
        ASSERT_TRUE(port.SetFlowMode(c.set));
        EXPECT_EQ(port.GetHandshakeMode(), c.handshakeBack) << "mode " << c.set;
        EXPECT_EQ(port.GetFlowMode(), c.flowBack) << "mode " << c.set;
    }
    SerialPort port;
    ASSERT_TRUE(port.SetHandshakeMode(6));
    ASSERT_TRUE(port.SetFlowMode(6));
    EXPECT_EQ(port.GetLineSettings().dtrControl, LineSettings::DtrControl::Handshake);
    EXPECT_TRUE(port.GetLineSettings().outxDsrFlow);
}

TEST_F(SerialPortTest, DrainsTheDriverWhileServingFromTheBuffer)
{
    port_.SetReadTimeout(1000);
    pty_.send(QByteArray(2000, 'a'));
    ASSERT_TRUE(pty_.waitUntilWaiting(2000));
    ASSERT_EQ(port_.ReadByte(), 'a');
    ASSERT_EQ(port_.BufferedCount(), 1999);

    pty_.send(QByteArray(3000, 'b'));
    ASSERT_TRUE(pty_.waitUntilWaiting(3000));
    // The buffer could serve 1999 more reads alone, but with half the driver's queue waiting a
    // read fetches it well before the buffer runs dry.
    int reads = 0;
    while (port_.BufferedCount() < 3000 && reads < 1999) {
        ASSERT_EQ(port_.ReadByte(), 'a');
        ++reads;
    }
    EXPECT_LT(reads, 1999);
    EXPECT_EQ(port_.BufferedCount(), 1999 - reads + 3000);
}
