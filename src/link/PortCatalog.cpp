#include "PortCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sysfs attribute is a line of text; anything longer than this is not one.
constexpr qsizetype MaxAttributeBytes = 4096;
// What the FTDI chips take, in milliseconds.
constexpr int LatencyTimerMin = 1;
constexpr int LatencyTimerMax = 255;

// The bytes of a small regular file, or nullopt. Opened without waiting, so that a FIFO or a
// device where an attribute should be is refused at once instead of holding the reader.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        QByteArray buffer(MaxAttributeBytes, '\0');
        ssize_t got = 0;
        do {
            got = ::read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
        } while (got < 0 && errno == EINTR);
        if (got >= 0) {
            buffer.truncate(got);
            bytes = buffer;
        }
    }
    ::close(fd);
    return bytes;
}

// The first line of an attribute as text, without control characters; empty where there is none.
QString attributeText(const QString& path)
{
    std::optional<QByteArray> bytes = readSmallFile(path);
    if (!bytes)
        return {};
    const qsizetype lineEnd = bytes->indexOf('\n');
    if (lineEnd >= 0)
        bytes->truncate(lineEnd);
    QString text = QString::fromUtf8(*bytes).simplified();
    text.removeIf([](QChar c) { return !c.isPrint(); });
    return text;
}

std::optional<int> attributeNumber(const QString& path)
{
    bool ok = false;
    const int number = attributeText(path).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// A USB vendor or product ID: four hex digits, else empty.
QString usbId(const QString& path)
{
    static const QRegularExpression fourHexDigits(QStringLiteral("^[0-9a-fA-F]{4}$"));
    const QString text = attributeText(path);
    return fourHexDigits.match(text).hasMatch() ? text.toLower() : QString();
}

// Splits "ttyS10" into "ttyS" and 10, so that names sort by their prefix and then by number.
std::pair<QString, qlonglong> naturalKey(const QString& name)
{
    static const QRegularExpression trailingDigits(QStringLiteral("^(.*?)([0-9]{1,18})$"));
    const QRegularExpressionMatch m = trailingDigits.match(name);
    if (!m.hasMatch())
        return {name, -1};
    return {m.captured(1), m.captured(2).toLongLong()};
}

QStringList entriesOf(const QString& folder)
{
    // System: a link whose target is gone is listed too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The kernel name each by-id link leads to, and the link; the first link by name where several
// lead to one port.
QHash<QString, QString> byIdLinks(const QString& byIdFolder)
{
    QHash<QString, QString> links;
    for (const QString& name : entriesOf(byIdFolder)) {
        const QFileInfo link(byIdFolder + u'/' + name);
        if (!link.isSymLink())
            continue;
        const QString kernelName = QFileInfo(link.symLinkTarget()).fileName();
        if (!kernelName.isEmpty() && !links.contains(kernelName))
            links.insert(kernelName, link.filePath());
    }
    return links;
}

// The USB device's own description, from the first folder above the port's device that has a
// vendor ID (the port's interface has none), staying inside the tree's sys folder.
void readUsbAttributes(PortInfo& port, const QString& deviceFolder, const QString& sysFolder)
{
    for (QString folder = deviceFolder; folder.startsWith(sysFolder + u'/');
         folder = QFileInfo(folder).path()) {
        if (!QFileInfo::exists(folder + QStringLiteral("/idVendor")))
            continue;
        port.vendorId = usbId(folder + QStringLiteral("/idVendor"));
        port.productId = usbId(folder + QStringLiteral("/idProduct"));
        port.manufacturer = attributeText(folder + QStringLiteral("/manufacturer"));
        port.product = attributeText(folder + QStringLiteral("/product"));
        port.serialNumber = attributeText(folder + QStringLiteral("/serial"));
        return;
    }
}

} // namespace

QString PortInfo::openName() const
{
    return byIdPath.isEmpty() ? kernelName : byIdPath;
}

QString PortInfo::description() const
{
    QString text = QStringList{manufacturer, product}.join(u' ').trimmed();
    if (text.isEmpty())
        return {};
    if (!serialNumber.isEmpty())
        text += QStringLiteral(" (") + serialNumber + u')';
    return text;
}

bool PortInfo::answersTo(const QString& name) const
{
    return !name.isEmpty() &&
           (name == devicePath || name == byIdPath || name == openName() || name == kernelName);
}

PortCatalog::PortCatalog(QString root)
    : root_(std::move(root))
{
    if (!root_.endsWith(u'/'))
        root_ += u'/';
}

QList<PortInfo> PortCatalog::ports() const
{
    const QString classFolder = root_ + QStringLiteral("sys/class/tty");
    const QString sysFolder = QFileInfo(root_ + QStringLiteral("sys")).canonicalFilePath();
    const QHash<QString, QString> byId = byIdLinks(root_ + QStringLiteral("dev/serial/by-id"));
    QList<PortInfo> found;
    for (const QString& name : entriesOf(classFolder)) {
        const QString entry = classFolder + u'/' + name;
        // Virtual terminals and pseudo-terminals have no device behind them.
        const QFileInfo device(entry + QStringLiteral("/device"));
        if (!device.exists())
            continue;
        // The kernel keeps a ttyS for every legacy UART address; type 0 says none is there.
        if (name.startsWith(QStringLiteral("ttyS")) &&
            attributeNumber(entry + QStringLiteral("/type")) == 0)
            continue;
        PortInfo port;
        port.kernelName = name;
        port.devicePath = root_ + QStringLiteral("dev/") + name;
        if (!QFileInfo::exists(port.devicePath))
            continue;
        port.byIdPath = byId.value(name);
        const QString deviceFolder = device.canonicalFilePath();
        port.driver = QFileInfo(QFileInfo(deviceFolder + QStringLiteral("/driver")).symLinkTarget())
                          .fileName();
        readUsbAttributes(port, deviceFolder, sysFolder);
        const QString latency = root_ + QStringLiteral("sys/bus/usb-serial/devices/") + name +
                                QStringLiteral("/latency_timer");
        if (const std::optional<int> ms = attributeNumber(latency);
            ms && *ms >= 0 && *ms <= LatencyTimerMax) {
            port.latencyTimerMs = *ms;
            port.latencyTimerPath = latency;
        }
        found.append(port);
    }
    std::stable_sort(found.begin(), found.end(), [](const PortInfo& a, const PortInfo& b) {
        return naturalKey(a.kernelName) < naturalKey(b.kernelName);
    });
    return found;
}

std::optional<PortInfo> PortCatalog::find(const QString& name) const
{
    for (const PortInfo& port : ports()) {
        if (port.answersTo(name))
            return port;
    }
    return std::nullopt;
}

bool PortCatalog::setLatencyTimer(const PortInfo& port, int ms, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (port.latencyTimerPath.isEmpty())
        return fail(QCoreApplication::translate("PortCatalog", "The port has no latency timer."));
    if (ms < LatencyTimerMin || ms > LatencyTimerMax)
        return fail(
            QCoreApplication::translate("PortCatalog", "A latency timer takes 1 to 255 ms, not %1.")
                .arg(ms));
    // Not created when missing: the driver makes the file, and without it there is no timer.
    const int fd = ::open(QFile::encodeName(port.latencyTimerPath).constData(),
                          O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(qt_error_string(EINVAL));
    }
    const QByteArray text = QByteArray::number(ms) + '\n';
    ssize_t written = 0;
    do {
        written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    } while (written < 0 && errno == EINTR);
    const int writeError = written < 0 ? errno : 0;
    const bool closed = ::close(fd) == 0;
    if (writeError != 0)
        return fail(qt_error_string(writeError));
    if (written != text.size())
        return fail(qt_error_string(EIO));
    if (!closed)
        return fail(qt_error_string(errno));
    return true;
}
