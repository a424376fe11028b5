/*
 * Reads and writes the program's per-user settings through QSettings, building each key's path as
 * "section/name". Every call opens its own QSettings for the organisation and the application, and
 * each write syncs at once. The typed readers return nullopt, a default or an empty value when a
 * key is absent or does not convert. portSettings reads five port values from one QSettings and
 * records the first number that cannot be used. windowFrame and windowFrameValue convert between a
 * QRect and a 16-byte little-endian record.
 */
#include "SettingsStore.h"

#include "LineSettings.h"

#include <QSettings>
#include <QtEndian>

namespace {

QString path(SettingsStore::Key key)
{
    // For example, section "Settings" and name "ComPort" give "Settings/ComPort".
    return QString::fromLatin1(key.section) + u'/' + QString::fromLatin1(key.name);
}

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(SettingsStore::Organisation),
                     QString::fromLatin1(SettingsStore::Application));
}

} // namespace

QVariant SettingsStore::value(Key key)
{
    return store().value(path(key));
}

void SettingsStore::setValue(Key key, const QVariant& value)
{
    QSettings settings = store();
    settings.setValue(path(key), value);
    // Syncing here writes the value out at once, so the next store() sees it and isSaved reports
    // on it.
    settings.sync();
}

bool SettingsStore::isSaved()
{
    QSettings settings = store();
    settings.sync();
    // The sync retries writes still pending, so the status reflects the file as it stands now.
    return settings.status() == QSettings::NoError;
}

bool SettingsStore::contains(Key key)
{
    return store().contains(path(key));
}

std::optional<QString> SettingsStore::text(Key key)
{
    const QVariant v = value(key);
    // An absent key gives nullopt, which tells it apart from a stored empty string.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void SettingsStore::setText(Key key, const QString& value)
{
    setValue(key, value);
}

int SettingsStore::integer(Key key, int defaultValue)
{
    bool ok = false;
    const int v = value(key).toInt(&ok);
    // A stored text such as "abc" fails toInt and yields defaultValue.
    return ok ? v : defaultValue;
}

void SettingsStore::setInteger(Key key, int value)
{
    setValue(key, value);
}

QByteArray SettingsStore::binary(Key key)
{
    // An absent key gives an empty array, which windowFrame rejects by its length.
    return value(key).toByteArray();
}

void SettingsStore::setBinary(Key key, const QByteArray& value)
{
    setValue(key, value);
}

PortSettings SettingsStore::portSettings()
{
    // The five values from one look at the file.
    const QSettings settings = store();
    PortSettings s;
    if (const QVariant port = settings.value(path(ComPort)); port.isValid())
        s.port = port.toString();

    // A number is taken as the file holds it when the line can use it; the first one it cannot
    // is named with that text, so that the user can find it, and its default stays.
    auto read = [&s, &settings](Key key, auto usable) -> std::optional<qint64> {
        const QVariant stored = settings.value(path(key));
        if (!stored.isValid())
            return std::nullopt;
        bool ok = false;
        // Going through toString accepts a value stored either as text or as a number.
        const qint64 number = stored.toString().toLongLong(&ok);
        if (ok && usable(number))
            return number;
        if (s.usable()) {
            s.unusableName = QString::fromLatin1(key.name);
            s.unusableValue = stored.toString();
        }
        return std::nullopt;
    };
    auto within = [](qint64 low, qint64 high) {
        // Both bounds are inclusive.
        return [=](qint64 number) {
            return number >= low && number <= high;
        };
    };
    // A baud rate of 0 keeps the port's own, as the connection settings store it for a rate
    // that is not on their list.
    if (const auto rate = read(BaudRate, [](qint64 number) {
            return number == 0 || LineSettings::isSupportedBaudRate(number);
        }))
        s.baudRate = static_cast<uint32_t>(*rate);
    if (const auto bits = read(DataBits, within(5, 8)))
        s.dataBits = static_cast<int>(*bits);
    if (const auto parity = read(Parity, within(LineSettings::NoParity, LineSettings::SpaceParity)))
        s.parity = static_cast<int>(*parity);
    if (const auto stop =
            read(StopBits, within(LineSettings::OneStopBit, LineSettings::TwoStopBits)))
        s.stopBits = static_cast<int>(*stop);
    return s;
}

void SettingsStore::setPortSettings(const PortSettings& settings)
{
    setText(ComPort, settings.port);
    setInteger(BaudRate, static_cast<int>(settings.baudRate));
    setInteger(DataBits, settings.dataBits);
    setInteger(Parity, settings.parity);
    setInteger(StopBits, settings.stopBits);
}

std::optional<QRect> SettingsStore::windowFrame(const QByteArray& stored)
{
    if (stored.size() != 16)
        return std::nullopt;
    const char* raw = stored.constData();
    // The edges are widened to qint64, so right - left cannot overflow even for extreme 32-bit
    // values.
    const qint64 left = qFromLittleEndian<qint32>(raw);
    const qint64 top = qFromLittleEndian<qint32>(raw + 4);
    const qint64 right = qFromLittleEndian<qint32>(raw + 8);
    const qint64 bottom = qFromLittleEndian<qint32>(raw + 12);
    // QWIDGETSIZE_MAX, which QtCore does not know: a widget is never wider or taller.
    constexpr qint64 LargestSide = (1 << 24) - 1;
    if (right - left < 1 || right - left > LargestSide || bottom - top < 1 ||
        bottom - top > LargestSide)
        return std::nullopt;
    // For example, 10, 20, 110, 70 give a QRect from (10, 20) to (109, 69), which is 100×50.
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QPoint(static_cast<int>(right - 1), static_cast<int>(bottom - 1)));
}

QByteArray SettingsStore::windowFrameValue(const QRect& frame)
{
    QByteArray stored(16, '\0');
    qToLittleEndian<qint32>(frame.left(), stored.data());
    qToLittleEndian<qint32>(frame.top(), stored.data() + 4);
    // Storing right() + 1 and bottom() + 1 puts the edges just outside the frame, so windowFrame's
    // subtraction of 1 gives the same QRect back.
    qToLittleEndian<qint32>(frame.right() + 1, stored.data() + 8);
    qToLittleEndian<qint32>(frame.bottom() + 1, stored.data() + 12);
    return stored;
}
