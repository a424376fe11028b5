/*
 * Reads and writes unsigned little-endian numbers of one to four bytes, and zero-terminated
 * Latin-1 text, at fields of a byte image, each field given by an offset and a size. The number
 * helpers assert that the field fits the span, and the text helpers take a subspan of exactly the
 * field.
 */
#include "ImageField.h"

#include <QtEndian>

#include <cassert>

namespace ImageBytes {

uint32_t readNumber(std::span<const uint8_t> bytes, ImageField field)
{
    // The assert checks the size and the bounds only in builds without NDEBUG.
    assert(field.size >= 1 && field.size <= 4 &&
           field.offset + field.size <= static_cast<int>(bytes.size()));
    const uint8_t* here = bytes.data() + field.offset;
    switch (field.size) {
    case 1:
        return here[0];
    case 2:
        return qFromLittleEndian<quint16>(here);
    case 3:
        // Three bytes have no Qt helper, so they are put together by hand: bytes 01 02 03 give
        // 0x030201.
        return here[0] | here[1] << 8 | static_cast<uint32_t>(here[2]) << 16;
    default:
        return qFromLittleEndian<quint32>(here);
    }
}

void writeNumber(std::span<uint8_t> bytes, ImageField field, uint32_t value)
{
    assert(field.size >= 1 && field.size <= 4 &&
           field.offset + field.size <= static_cast<int>(bytes.size()));
    uint8_t* here = bytes.data() + field.offset;
    switch (field.size) {
    case 1:
        here[0] = static_cast<uint8_t>(value);
        break;
    case 2:
        qToLittleEndian<quint16>(static_cast<quint16>(value), here);
        break;
    case 3:
        // Only the low 24 bits are kept: 0x12345678 is stored as 78 56 34.
        here[0] = static_cast<uint8_t>(value);
        here[1] = static_cast<uint8_t>(value >> 8);
        here[2] = static_cast<uint8_t>(value >> 16);
        break;
    default:
        qToLittleEndian<quint32>(value, here);
        break;
    }
}

QString readText(std::span<const uint8_t> bytes, ImageField field)
{
    const auto here = bytes.subspan(field.offset, field.size);
    qsizetype length = 0;
    // The text ends at the first zero byte or at the field's end, so a field filled to its last
    // byte is read whole.
    while (length < field.size && here[length] != 0)
        ++length;
    return QString::fromLatin1(reinterpret_cast<const char*>(here.data()), length);
}

void writeText(std::span<uint8_t> bytes, ImageField field, const QString& text)
{
    auto here = bytes.subspan(field.offset, field.size);
    // The text is cut to one character less than the field, so that the terminator always fits.
    const QByteArray latin1 = text.left(field.size - 1).toLatin1();
    std::copy(latin1.begin(), latin1.end(), here.begin());
    // Bytes after the terminator keep whatever they held before.
    here[latin1.size()] = 0;
}

} // namespace ImageBytes
