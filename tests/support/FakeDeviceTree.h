#pragma once

// A machine's serial ports as files in a temporary folder: the sys/ and dev/ that the kernel and
// udev lay out for USB-serial adapters, legacy UARTs and virtual terminals, for PortCatalog
// (constructed with root()) and the windows that list ports. Plain files stand for device nodes.
// Every step says whether it worked, so that the tests can assert on it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

class FakeDeviceTree {
public:
    // What a USB-serial adapter tells about itself. An empty text leaves its attribute out.
    struct UsbAdapter {
        QString kernelName;
        QString driver;
        QString vendorId, productId;
        QString manufacturer, product, serialNumber;
        int latencyTimerMs = -1; // -1: the driver has no latency_timer
        QString byIdName;        // udev's link in dev/serial/by-id; empty: none
        QString usbPort;         // the socket it is plugged into: "1-1"
    };

    static UsbAdapter ftdi()
    {
        return {.kernelName = QStringLiteral("ttyUSB0"),
                .driver = QStringLiteral("ftdi_sio"),
                .vendorId = QStringLiteral("0403"),
                .productId = QStringLiteral("6001"),
                .manufacturer = QStringLiteral("FTDI"),
                .product = QStringLiteral("FT232R USB UART"),
                .serialNumber = QStringLiteral("A50285BI"),
                .latencyTimerMs = 16,
                .byIdName = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                .usbPort = QStringLiteral("1-1")};
    }
    // A CH340 tells neither its maker nor a serial number; udev names it by its IDs and product.
    static UsbAdapter ch340()
    {
        return {.kernelName = QStringLiteral("ttyUSB1"),
                .driver = QStringLiteral("ch341"),
                .vendorId = QStringLiteral("1a86"),
                .productId = QStringLiteral("7523"),
                .manufacturer = {},
                .product = QStringLiteral("USB Serial"),
                .serialNumber = {},
                .latencyTimerMs = -1,
                .byIdName = QStringLiteral("usb-1a86_USB_Serial-if00-port0"),
                .usbPort = QStringLiteral("1-2")};
    }
    static UsbAdapter cp210x()
    {
        return {.kernelName = QStringLiteral("ttyUSB2"),
                .driver = QStringLiteral("cp210x"),
                .vendorId = QStringLiteral("10c4"),
                .productId = QStringLiteral("ea60"),
                .manufacturer = QStringLiteral("Silicon Labs"),
                .product = QStringLiteral("CP2102 USB to UART Bridge Controller"),
                .serialNumber = QStringLiteral("0001"),
                .latencyTimerMs = -1,
                .byIdName = QStringLiteral(
                    "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"),
                .usbPort = QStringLiteral("1-3")};
    }

    FakeDeviceTree()
    {
        // Readable by an unprivileged user too, for the tests that drop to one.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup);
    }

    bool isValid() const { return dir_.isValid(); }
    // Ends with a slash, as PortCatalog's root.
    QString root() const { return dir_.path() + u'/'; }
    QString path(const QString& relative) const { return root() + relative; }

    // The usb-serial port's folder, its tty below it, the links the kernel makes to them, the
    // node, and udev's by-id link.
    bool addUsbAdapter(const UsbAdapter& a)
    {
        const QString usbDevice =
            QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb1/") + a.usbPort;
        const QString portFolder =
            usbDevice + u'/' + a.usbPort + QStringLiteral(":1.0/") + a.kernelName;
        const QString ttyFolder = portFolder + QStringLiteral("/tty/") + a.kernelName;
        bool ok =
            writeAttribute(usbDevice + QStringLiteral("/idVendor"), a.vendorId) &&
            writeAttribute(usbDevice + QStringLiteral("/idProduct"), a.productId) &&
            writeAttribute(usbDevice + QStringLiteral("/manufacturer"), a.manufacturer) &&
            writeAttribute(usbDevice + QStringLiteral("/product"), a.product) &&
            writeAttribute(usbDevice + QStringLiteral("/serial"), a.serialNumber) &&
            writeAttribute(ttyFolder + QStringLiteral("/dev"), QStringLiteral("188:0")) &&
            makeLink(ttyFolder + QStringLiteral("/device"),
                     QStringLiteral("../../../") + a.kernelName) &&
            makeFolder(QStringLiteral("sys/bus/usb-serial/drivers/") + a.driver) &&
            makeLink(portFolder + QStringLiteral("/driver"),
                     QStringLiteral("../../../../../../../bus/usb-serial/drivers/") + a.driver) &&
            makeLink(QStringLiteral("sys/class/tty/") + a.kernelName,
                     QStringLiteral("../../") + ttyFolder.mid(4)) &&
            makeLink(QStringLiteral("sys/bus/usb-serial/devices/") + a.kernelName,
                     QStringLiteral("../../../") + portFolder.mid(4));
        if (ok && a.latencyTimerMs >= 0)
            ok = writeAttribute(portFolder + QStringLiteral("/latency_timer"),
                                QString::number(a.latencyTimerMs));
        return ok && plugNode(a.kernelName, a.byIdName);
    }

    // A legacy UART of the platform's serial8250 driver; type 0 says no chip answers there.
    bool addUart(const QString& kernelName, int type)
    {
        const QString ttyFolder =
            QStringLiteral("sys/devices/platform/serial8250/tty/") + kernelName;
        return writeAttribute(ttyFolder + QStringLiteral("/type"), QString::number(type)) &&
               writeAttribute(ttyFolder + QStringLiteral("/dev"), QStringLiteral("4:64")) &&
               makeLink(ttyFolder + QStringLiteral("/device"),
                        QStringLiteral("../../../serial8250")) &&
               makeFolder(QStringLiteral("sys/bus/platform/drivers/serial8250")) &&
               makeLink(QStringLiteral("sys/devices/platform/serial8250/driver"),
                        QStringLiteral("../../../bus/platform/drivers/serial8250")) &&
               makeLink(QStringLiteral("sys/class/tty/") + kernelName,
                        QStringLiteral("../../") + ttyFolder.mid(4)) &&
               plugNode(kernelName, {});
    }

    // A console or virtual terminal: a class entry without a device behind it.
    bool addVirtualTerminal(const QString& kernelName)
    {
        const QString ttyFolder = QStringLiteral("sys/devices/virtual/tty/") + kernelName;
        return writeAttribute(ttyFolder + QStringLiteral("/dev"), QStringLiteral("4:0")) &&
               makeLink(QStringLiteral("sys/class/tty/") + kernelName,
                        QStringLiteral("../../") + ttyFolder.mid(4)) &&
               plugNode(kernelName, {});
    }

    // What udev makes once the kernel has the device: the node, then the by-id link.
    bool plugNode(const QString& kernelName, const QString& byIdName)
    {
        if (!writeBytes(QStringLiteral("dev/") + kernelName, {}))
            return false;
        return byIdName.isEmpty() || makeLink(QStringLiteral("dev/serial/by-id/") + byIdName,
                                              QStringLiteral("../../") + kernelName);
    }

    // What goes when the adapter is pulled: the kernel's entries, the node and the by-id links
    // (the last adapter takes dev/serial with it).
    bool unplug(const QString& kernelName)
    {
        bool ok = remove(QStringLiteral("sys/class/tty/") + kernelName) &&
                  remove(QStringLiteral("dev/") + kernelName);
        remove(QStringLiteral("sys/bus/usb-serial/devices/") + kernelName);
        QDir byId(path(QStringLiteral("dev/serial/by-id")));
        for (const QFileInfo& link :
             byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(link.symLinkTarget()).fileName() == kernelName)
                ok = QFile::remove(link.filePath()) && ok;
        }
        if (byId.exists() && byId.isEmpty())
            ok = QDir(path(QStringLiteral("dev/serial"))).removeRecursively() && ok;
        return ok;
    }

    // Writes text and a line end, as sysfs shows an attribute; an empty text leaves it out.
    bool writeAttribute(const QString& relative, const QString& text)
    {
        if (text.isEmpty())
            return makeFolder(QFileInfo(relative).path());
        return writeBytes(relative, text.toUtf8() + '\n');
    }
    bool writeBytes(const QString& relative, const QByteArray& bytes)
    {
        if (!makeFolder(QFileInfo(relative).path()))
            return false;
        QFile file(path(relative));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    bool makeFolder(const QString& relative) { return QDir().mkpath(path(relative)); }
    // A relative link, as sysfs and udev make them, so that the tree may be anywhere. A link
    // that is there already with this target is kept (ports share their driver's link).
    bool makeLink(const QString& relative, const QString& target)
    {
        const QByteArray link = QFile::encodeName(path(relative));
        const QByteArray wanted = QFile::encodeName(target);
        QByteArray existing(4096, '\0');
        const ssize_t size = ::readlink(link.constData(), existing.data(), existing.size());
        if (size >= 0)
            return existing.left(size) == wanted;
        return makeFolder(QFileInfo(relative).path()) &&
               ::symlink(wanted.constData(), link.constData()) == 0;
    }
    bool remove(const QString& relative)
    {
        const QFileInfo entry(path(relative));
        if (entry.isDir() && !entry.isSymLink())
            return QDir(entry.filePath()).removeRecursively();
        return QFile::remove(entry.filePath());
    }

private:
    QTemporaryDir dir_;
};
