// The serial port on a real UART, where the machine has one: TAVOLUX_REAL_UART names the device,
// else /dev/ttyS0 when it opens and its driver says a UART is behind it. Nothing is written to
// the line, and the device is left as the test found it: it may be the machine's console.
#include "PortSettingsWindow.h"
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/serial.h>
#include <memory>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The device to test on; empty, with the reason in why, when there is none.
QString realUart(QString* why)
{
    const QString named = qEnvironmentVariable("TAVOLUX_REAL_UART");
    if (!named.isEmpty())
        return named;
    const QString hint = QStringLiteral("; set TAVOLUX_REAL_UART=/dev/ttyX to name one");
    const int fd = ::open("/dev/ttyS0", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("no real UART: /dev/ttyS0 does not open (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))) +
               hint;
        return {};
    }
    serial_struct serial{};
    const bool described = ::ioctl(fd, TIOCGSERIAL, &serial) == 0;
    ::close(fd);
    if (!described || serial.type == PORT_UNKNOWN) {
        *why = QStringLiteral("no real UART: /dev/ttyS0 has no UART behind it") + hint;
        return {};
    }
    return QStringLiteral("/dev/ttyS0");
}

// A second descriptor on the device for the test's own looks, which are the device's whatever
// descriptor asks: it takes the line settings and the serial flags as found, and puts them back
// when the test ends.
class DeviceWatch {
public:
    explicit DeviceWatch(const QString& device)
        : fd_(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ >= 0)
            ::tcgetattr(fd_, &found_);
        if (fd_ >= 0 && ::ioctl(fd_, TIOCGSERIAL, &foundSerial_) == 0)
            hasSerial_ = true;
    }
    ~DeviceWatch()
    {
        if (fd_ < 0)
            return;
        ::tcsetattr(fd_, TCSANOW, &found_);
        if (hasSerial_)
            ::ioctl(fd_, TIOCSSERIAL, &foundSerial_);
        ::close(fd_);
    }
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool hasSerialFlags() const { return hasSerial_; }
    termios settings() const
    {
        termios t{};
        ::tcgetattr(fd_, &t);
        return t;
    }
    // Bytes the UART has sent since the machine started.
    int sentCount() const
    {
        serial_icounter_struct counts{};
        return ::ioctl(fd_, TIOCGICOUNT, &counts) == 0 ? counts.tx : -1;
    }
    bool lowLatency() const
    {
        serial_struct serial{};
        return ::ioctl(fd_, TIOCGSERIAL, &serial) == 0 && (serial.flags & ASYNC_LOW_LATENCY) != 0;
    }
    // False when the driver does not keep the flag as asked.
    bool setLowLatency(bool on) const
    {
        serial_struct serial{};
        if (::ioctl(fd_, TIOCGSERIAL, &serial) != 0)
            return false;
        serial.flags = on ? serial.flags | ASYNC_LOW_LATENCY : serial.flags & ~ASYNC_LOW_LATENCY;
        return ::ioctl(fd_, TIOCSSERIAL, &serial) == 0 && lowLatency() == on;
    }

private:
    int fd_ = -1;
    termios found_{};
    serial_struct foundSerial_{};
    bool hasSerial_ = false;
};

class RealUart : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        device_ = realUart(&why);
        if (device_.isEmpty())
            GTEST_SKIP() << why.toStdString();
        watch_ = std::make_unique<DeviceWatch>(device_);
        ASSERT_TRUE(watch_->isOpen()) << device_.toStdString() << ": " << std::strerror(errno);
    }

    QString device_;
    std::unique_ptr<DeviceWatch> watch_;
};

} // namespace

TEST_F(RealUart, EveryLineSettingOfTheSettingsWindowReachesTheDevice)
{
    const int sentBefore = watch_->sentCount();
    SerialPort port;
    ASSERT_TRUE(port.Open(device_, 9600, 8, LineSettings::NoParity, LineSettings::OneStopBit,
                          SerialPort::NoHandshake, SerialPort::NoFlowControl))
        << port.GetErrorText().toStdString();

    struct Parity {
        int code;
        bool enabled;
        bool odd;
    };
    const Parity parities[] = {{LineSettings::NoParity, false, false},
                               {LineSettings::OddParity, true, true},
                               {LineSettings::EvenParity, true, false}};
    int settingsTried = 0;
    for (const int speed : PortSettingsWindow::Speeds) {
        for (const int dataBits : {7, 8}) {
            for (const int stopBits : {LineSettings::OneStopBit, LineSettings::TwoStopBits}) {
                for (const Parity& parity : parities) {
                    SCOPED_TRACE(testing::Message()
                                 << speed << " baud, " << dataBits << " data bits, stop code "
                                 << stopBits << ", parity code " << parity.code);
                    ASSERT_TRUE(port.SetLineSetup({static_cast<uint32_t>(speed), dataBits,
                                                   parity.code, stopBits, SerialPort::NoHandshake,
                                                   SerialPort::NoFlowControl}))
                        << port.GetErrorText().toStdString();
                    EXPECT_EQ(port.TakeRefusal(), QString());
                    const termios held = watch_->settings();
                    EXPECT_EQ(LineSettings::baudRateOf(held), static_cast<uint32_t>(speed));
                    EXPECT_EQ(cfgetospeed(&held), cfgetispeed(&held));
                    EXPECT_EQ(held.c_cflag & CSIZE, dataBits == 7 ? tcflag_t{CS7} : tcflag_t{CS8});
                    EXPECT_EQ((held.c_cflag & CSTOPB) != 0, stopBits == LineSettings::TwoStopBits);
                    EXPECT_EQ((held.c_cflag & PARENB) != 0, parity.enabled);
                    EXPECT_EQ((held.c_cflag & PARODD) != 0, parity.odd);
                    ++settingsTried;
                }
            }
        }
    }
    EXPECT_EQ(settingsTried, static_cast<int>(std::size(PortSettingsWindow::Speeds)) * 12);
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(watch_->sentCount(), sentBefore) << "the test wrote to the line";
}

TEST_F(RealUart, LowLatencyIsAskedForAndPutBackOnClose)
{
    if (!watch_->hasSerialFlags() || !watch_->setLowLatency(true))
        GTEST_SKIP() << device_.toStdString() << ": the driver does not keep low latency";

    // Set before the port came: the port leaves it as it found it.
    {
        SerialPort port(device_, 9600, 8, 0, 0, 1, 1);
        ASSERT_TRUE(port.IsOpen()) << port.GetErrorText().toStdString();
        EXPECT_TRUE(port.LowLatency());
    }
    EXPECT_TRUE(watch_->lowLatency());

    // Off before the port came: on while it is open, off again once it is closed, by Close and
    // by a reopen alike.
    ASSERT_TRUE(watch_->setLowLatency(false));
    SerialPort port(device_, 9600, 8, 0, 0, 1, 1);
    ASSERT_TRUE(port.IsOpen()) << port.GetErrorText().toStdString();
    EXPECT_TRUE(port.LowLatency());
    EXPECT_TRUE(watch_->lowLatency());
    ASSERT_TRUE(port.Reopen());
    EXPECT_TRUE(port.LowLatency());
    EXPECT_TRUE(watch_->lowLatency());
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.LowLatency());
    EXPECT_FALSE(watch_->lowLatency());
}
