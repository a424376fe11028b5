// The port catalogue on fake sys/ and dev/ trees laid out as the kernel and udev lay them out.
#include "PortCatalog.h"
#include "../support/FakeDeviceTree.h"
#include "../support/FileBytes.h"
#include "../support/UnprivilegedUser.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Every field in one line, so that a difference shows which field it is.
QString fields(const PortInfo& p)
{
    return QStringList{p.kernelName,      p.devicePath,
                       p.byIdPath,        p.manufacturer,
                       p.product,         p.serialNumber,
                       p.vendorId,        p.productId,
                       p.driver,          QString::number(p.latencyTimerMs),
                       p.latencyTimerPath}
        .join(QStringLiteral(" | "));
}

QStringList kernelNames(const QList<PortInfo>& ports)
{
    QStringList names;
    for (const PortInfo& port : ports)
        names << port.kernelName;
    return names;
}

class PortCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree_.isValid()); }

    // The usb-serial port's folder of an adapter the tree has.
    QString portFolder(const FakeDeviceTree::UsbAdapter& a) const
    {
        return QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb1/") + a.usbPort + u'/' +
               a.usbPort + QStringLiteral(":1.0/") + a.kernelName;
    }
    QString usbDevice(const FakeDeviceTree::UsbAdapter& a) const
    {
        return QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb1/") + a.usbPort;
    }

    FakeDeviceTree tree_;
};

} // namespace

TEST_F(PortCatalogTest, ListsAdaptersAndRealUartsAsTheSystemDescribesThem)
{
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::ftdi()));
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::ch340()));
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    // No chip at ttyS1's address, a virtual terminal, and an adapter whose node udev has not made.
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS1"), 0));
    ASSERT_TRUE(tree_.addVirtualTerminal(QStringLiteral("tty0")));
    FakeDeviceTree::UsbAdapter noNode = FakeDeviceTree::cp210x();
    ASSERT_TRUE(tree_.addUsbAdapter(noNode));
    ASSERT_TRUE(tree_.remove(QStringLiteral("dev/") + noNode.kernelName));

    const QString root = tree_.root();
    const QString ftdiLatency =
        root + QStringLiteral("sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    const QString expected[] = {
        QStringList{QStringLiteral("ttyS0"),
                    root + QStringLiteral("dev/ttyS0"),
                    {},
                    {},
                    {},
                    {},
                    {},
                    {},
                    QStringLiteral("serial8250"),
                    QStringLiteral("-1"),
                    {}}
            .join(QStringLiteral(" | ")),
        QStringList{
            QStringLiteral("ttyUSB0"), root + QStringLiteral("dev/ttyUSB0"),
            root + QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
            QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART"), QStringLiteral("A50285BI"),
            QStringLiteral("0403"), QStringLiteral("6001"), QStringLiteral("ftdi_sio"),
            QStringLiteral("16"), ftdiLatency}
            .join(QStringLiteral(" | ")),
        QStringList{QStringLiteral("ttyUSB1"),
                    root + QStringLiteral("dev/ttyUSB1"),
                    root + QStringLiteral("dev/serial/by-id/usb-1a86_USB_Serial-if00-port0"),
                    {},
                    QStringLiteral("USB Serial"),
                    {},
                    QStringLiteral("1a86"),
                    QStringLiteral("7523"),
                    QStringLiteral("ch341"),
                    QStringLiteral("-1"),
                    {}}
            .join(QStringLiteral(" | ")),
    };
    const QList<PortInfo> ports = PortCatalog(root).ports();
    ASSERT_EQ(kernelNames(ports), (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0"),
                                               QStringLiteral("ttyUSB1")}));
    for (qsizetype i = 0; i < ports.size(); ++i)
        EXPECT_EQ(fields(ports[i]), expected[i]);

    EXPECT_EQ(ports[0].openName(), QStringLiteral("ttyS0"));
    EXPECT_EQ(ports[0].description(), QString());
    EXPECT_EQ(ports[1].openName(), ports[1].byIdPath);
    EXPECT_EQ(ports[1].description(), QStringLiteral("FTDI FT232R USB UART (A50285BI)"));
    EXPECT_EQ(ports[2].description(), QStringLiteral("USB Serial"));

    // A root given without its closing slash reads the same.
    QString bare = root;
    bare.chop(1);
    EXPECT_EQ(PortCatalog(bare).ports().size(), 3);
    // A machine without sys/ or dev/ has no ports.
    EXPECT_TRUE(PortCatalog(root + QStringLiteral("nothing")).ports().isEmpty());
}

TEST_F(PortCatalogTest, PortsComeInNaturalOrder)
{
    for (const char* uart : {"ttyS10", "ttyS2", "ttyS1"})
        ASSERT_TRUE(tree_.addUart(QString::fromLatin1(uart), 4));
    FakeDeviceTree::UsbAdapter adapter = FakeDeviceTree::ch340();
    for (const char* name : {"ttyUSB10", "ttyUSB9", "ttyACM0"}) {
        adapter.kernelName = QString::fromLatin1(name);
        adapter.usbPort = QStringLiteral("1-") + QString::number(adapter.kernelName.size());
        adapter.byIdName = QStringLiteral("usb-") + adapter.kernelName;
        ASSERT_TRUE(tree_.addUsbAdapter(adapter));
    }
    EXPECT_EQ(kernelNames(PortCatalog(tree_.root()).ports()),
              (QStringList{QStringLiteral("ttyACM0"), QStringLiteral("ttyS1"),
                           QStringLiteral("ttyS2"), QStringLiteral("ttyS10"),
                           QStringLiteral("ttyUSB9"), QStringLiteral("ttyUSB10")}));
}

// Attributes that are missing, damaged, too long or not files at all: what can be read is read,
// the rest is left empty, and nothing holds the reader.
TEST_F(PortCatalogTest, DamagedOrAbsentAttributesAreLeftEmpty)
{
    const FakeDeviceTree::UsbAdapter ftdi = FakeDeviceTree::ftdi();
    ASSERT_TRUE(tree_.addUsbAdapter(ftdi));
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    const QString device = usbDevice(ftdi);
    const QString latency = portFolder(ftdi) + QStringLiteral("/latency_timer");

    // idVendor damaged, a manufacturer with control bytes, a product that is a FIFO, a serial
    // number far longer than any, a latency that is no number, no driver, and a ttyS0 whose
    // type says nothing (kept: only a type of 0 says no UART is there).
    ASSERT_TRUE(tree_.writeBytes(device + QStringLiteral("/idVendor"), "04g3\n"));
    ASSERT_TRUE(tree_.writeBytes(device + QStringLiteral("/idProduct"), "60011\n"));
    ASSERT_TRUE(tree_.writeBytes(device + QStringLiteral("/manufacturer"),
                                 "FT\x01"
                                 "DI\tLtd\nsecond line\n"));
    ASSERT_TRUE(tree_.remove(device + QStringLiteral("/product")));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(tree_.path(device + QStringLiteral("/product"))).constData(),
                 0644),
        0);
    ASSERT_TRUE(tree_.writeBytes(device + QStringLiteral("/serial"), QByteArray(100000, 'A')));
    ASSERT_TRUE(tree_.writeBytes(latency, "sixteen\n"));
    ASSERT_TRUE(tree_.remove(portFolder(ftdi) + QStringLiteral("/driver")));
    ASSERT_TRUE(tree_.writeBytes(QStringLiteral("sys/devices/platform/serial8250/tty/ttyS0/type"),
                                 "\xff\xfe"));

    // In a child, so that a read that waits on the FIFO ends the test instead of holding it.
    const QString root = tree_.root();
    const int outcome = runInForkedChild(
        [&] {
            const QList<PortInfo> ports = PortCatalog(root).ports();
            if (kernelNames(ports) !=
                QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}) {
                std::fprintf(stderr, "ports: %s\n", qPrintable(kernelNames(ports).join(u' ')));
                return 1;
            }
            const PortInfo& usb = ports[1];
            const QString expected = QStringList{
                QStringLiteral("ttyUSB0"),
                root + QStringLiteral("dev/ttyUSB0"),
                root + QStringLiteral("dev/serial/by-id/") + ftdi.byIdName,
                QStringLiteral("FTDI Ltd"),
                {},
                usb.serialNumber,
                {},
                {},
                {},
                QStringLiteral("-1"),
                {}}.join(QStringLiteral(" | "));
            if (fields(usb) != expected) {
                std::fprintf(stderr, "read: %s\nwanted: %s\n", qPrintable(fields(usb)),
                             qPrintable(expected));
                return 2;
            }
            if (usb.serialNumber.size() > 4096 || !usb.serialNumber.startsWith(u'A'))
                return 3;
            return 0;
        },
        10, false);
    EXPECT_EQ(outcome, 0) << "1: wrong ports, 2: wrong fields, 3: serial number read whole";

    // A latency beyond what any adapter takes, a device link that leads nowhere (the adapter
    // went between the listing and the reading), and a by-id link that is a plain file.
    ASSERT_TRUE(tree_.writeBytes(latency, "300\n"));
    EXPECT_EQ(PortCatalog(root).find(QStringLiteral("ttyUSB0"))->latencyTimerMs, -1);
    ASSERT_TRUE(tree_.remove(QStringLiteral("dev/serial/by-id/") + ftdi.byIdName));
    ASSERT_TRUE(tree_.writeBytes(QStringLiteral("dev/serial/by-id/") + ftdi.byIdName, "ttyUSB0"));
    EXPECT_EQ(PortCatalog(root).find(QStringLiteral("ttyUSB0"))->byIdPath, QString());
    ASSERT_TRUE(tree_.remove(portFolder(ftdi) + QStringLiteral("/tty/ttyUSB0/device")));
    ASSERT_TRUE(tree_.makeLink(portFolder(ftdi) + QStringLiteral("/tty/ttyUSB0/device"),
                               QStringLiteral("../../../gone")));
    EXPECT_EQ(kernelNames(PortCatalog(root).ports()), QStringList{QStringLiteral("ttyS0")});
}

TEST_F(PortCatalogTest, FindsAPortByEachOfItsNames)
{
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::ftdi()));
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    const PortCatalog catalog(tree_.root());
    const QString byId =
        tree_.path(QStringLiteral("dev/serial/by-id/") + FakeDeviceTree::ftdi().byIdName);
    struct Case {
        QString name;
        QString found; // kernel name, empty for none
    };
    const Case cases[] = {
        {QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB0")},
        {tree_.path(QStringLiteral("dev/ttyUSB0")), QStringLiteral("ttyUSB0")},
        {byId, QStringLiteral("ttyUSB0")},
        {QStringLiteral("ttyS0"), QStringLiteral("ttyS0")},
        {tree_.path(QStringLiteral("dev/ttyS0")), QStringLiteral("ttyS0")},
        {QStringLiteral("/dev/ttyS0"), {}}, // another tree's
        {QStringLiteral("ttyS1"), {}},
        {FakeDeviceTree::ftdi().byIdName, {}}, // a link's name alone is no name of the port
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<PortInfo> port = catalog.find(c.name);
        EXPECT_EQ(port ? port->kernelName : QString(), c.found);
    }
}

TEST_F(PortCatalogTest, SetsTheLatencyTimerOrSaysWhyNot)
{
    const FakeDeviceTree::UsbAdapter ftdi = FakeDeviceTree::ftdi();
    ASSERT_TRUE(tree_.addUsbAdapter(ftdi));
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::cp210x()));
    const PortCatalog catalog(tree_.root());
    const PortInfo port = *catalog.find(QStringLiteral("ttyUSB0"));
    const QString file = tree_.path(portFolder(ftdi) + QStringLiteral("/latency_timer"));

    QString why;
    ASSERT_TRUE(PortCatalog::setLatencyTimer(port, 1, &why)) << why.toStdString();
    EXPECT_EQ(filebytes::readAll(file), "1\n");
    EXPECT_EQ(catalog.find(QStringLiteral("ttyUSB0"))->latencyTimerMs, 1);
    ASSERT_TRUE(PortCatalog::setLatencyTimer(port, 255, &why));
    EXPECT_EQ(filebytes::readAll(file), "255\n");

    // Refused before the file is touched.
    for (int ms : {0, 256, -1}) {
        SCOPED_TRACE(ms);
        why.clear();
        EXPECT_FALSE(PortCatalog::setLatencyTimer(port, ms, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(filebytes::readAll(file), "255\n");
    }
    why.clear();
    EXPECT_FALSE(PortCatalog::setLatencyTimer(*catalog.find(QStringLiteral("ttyUSB2")), 1, &why));
    EXPECT_EQ(why, QStringLiteral("The port has no latency timer."));

    // A file this user may not write.
    ASSERT_TRUE(
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const int outcome = runAsUnprivilegedUser([&] {
        QString reason;
        if (PortCatalog::setLatencyTimer(port, 1, &reason))
            return 1;
        return reason == qt_error_string(EACCES) ? 0 : 2;
    });
    EXPECT_EQ(outcome, 0) << "1: written, 2: another reason";
    EXPECT_EQ(filebytes::readAll(file), "255\n");

    // Pulled since it was listed: the file is gone and is not made anew; a FIFO where it was is
    // refused without waiting for a reader.
    ASSERT_TRUE(QFile::remove(file));
    why.clear();
    EXPECT_FALSE(PortCatalog::setLatencyTimer(port, 1, &why));
    EXPECT_EQ(why, qt_error_string(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    const int fifo = runInForkedChild(
        [&] { return PortCatalog::setLatencyTimer(port, 1, nullptr) ? 1 : 0; }, 10, false);
    EXPECT_EQ(fifo, 0);
}
