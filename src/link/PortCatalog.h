#pragma once

#include <QList>
#include <QString>

#include <optional>

// One serial port of this machine as the kernel and udev describe it.
struct PortInfo {
    QString kernelName;          // "ttyUSB0"
    QString devicePath;          // "<root>dev/ttyUSB0"
    QString byIdPath;            // "<root>dev/serial/by-id/usb-FTDI_...-if00-port0", or empty
    QString manufacturer;        // "FTDI" (the USB device's own words), may be empty
    QString product;             // "FT232R USB UART"
    QString serialNumber;        // "A50285BI"
    QString vendorId, productId; // "0403", "6001"
    QString driver;              // "ftdi_sio", "serial8250", ...
    int latencyTimerMs = -1;     // how long the adapter holds what it received; -1 where none
    QString latencyTimerPath;    // the file that sets it, empty where none

    // What the console opens and stores: the by-id path where there is one (it stays the same
    // when the adapter is plugged into another socket), else the kernel name.
    QString openName() const;
    // "FTDI FT232R USB UART (A50285BI)", or empty when the device says nothing about itself.
    QString description() const;
    // Whether name is this port's device path, by-id path, open name or kernel name.
    bool answersTo(const QString& name) const;
};

// The serial ports below a root folder, read from its sys/ and dev/ as the kernel and udev lay
// them out. Every read is bounded and never waits, so a damaged or strange tree (a FIFO where a
// file should be) is read as far as it makes sense and no further.
class PortCatalog {
public:
    // "/" for this machine; a fake tree in tests.
    explicit PortCatalog(QString root = QStringLiteral("/"));

    const QString& root() const { return root_; }

    // In natural order (ttyS2 before ttyS10).
    QList<PortInfo> ports() const;
    // The entry whose devicePath, byIdPath, openName or kernelName is name; nullopt when absent.
    std::optional<PortInfo> find(const QString& name) const;

    // Writes ms to the port's latency_timer file; false with the reason in why when it cannot.
    static bool setLatencyTimer(const PortInfo& port, int ms, QString* why);

private:
    QString root_; // ends with a slash
};
