/*
 * Turns a spreadsheet file's bytes into rows of cells. decode picks UTF-16, UTF-8 or Latin-1 and
 * refuses binary input. parse then picks the separator from the first line and walks the text
 * once, character by character. Two lambdas share the current cell, row, line counter and the flag
 * for whether the row has text. Rows with no quoted cell and only spaces or separators are
 * dropped, and parsing stops with an error once the kept rows pass the header plus maxRows.
 */
#include "ImportTable.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix)
{
    // A shorter array never matches, so bytes[i] below stays in range; an empty prefix always
    // matches.
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char byte : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    return true;
}

// The separator is chosen on the first line, quotes respected.
QChar detectSeparator(const QString& text)
{
    int tabs = 0, commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    // Any unquoted tab wins however many commas there are; a tie, including none of either, gives
    // a comma. Example: "a;b;c,d" has two semicolons to one comma, so ';'.
    if (tabs > 0)
        return u'\t';
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

} // namespace

std::optional<QString> ImportTable::decode(const QByteArray& bytes, QString* error)
{
    if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
        // The first BOM byte is enough to tell the order: FF FE is little-endian.
        const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes.mid(2));
        // An odd total length is refused even when the decoder reports no error.
        if (decoder.hasError() || (bytes.size() % 2) != 0) {
            *error = tr("The file is not valid UTF-16 text.");
            return std::nullopt;
        }
        return text;
    }
    // Looked for only after the UTF-16 branch, since UTF-16 text has NUL bytes in its ASCII
    // characters.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        *error = tr("The file holds binary data (a NUL byte at offset %1), not text.").arg(nul);
        return std::nullopt;
    }
    const bool bom = startsWith(bytes, {0xEF, 0xBB, 0xBF});
    const QByteArray body = bom ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    if (bom) {
        *error = tr("The file says it is UTF-8 but is not valid UTF-8.");
        return std::nullopt;
    }
    // Latin-1 maps every byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(body);
}

std::optional<ImportTable> ImportTable::parse(const QByteArray& bytes, int maxRows, QString* error)
{
    const std::optional<QString> decoded = decode(bytes, error);
    if (!decoded)
        return std::nullopt;
    const QString& text = *decoded;

    ImportTable table;
    table.separator_ = detectSeparator(text);
    Row row;
    QString cell;
    bool rowHasText = false;
    int line = 1;
    // line counts physical lines, including those inside quoted cells, so row.line is where the
    // row starts.
    row.line = 1;

    auto endCell = [&] {
        row.cells << cell;
        cell.clear();
    };
    // False once the rows after the header exceed maxRows.
    auto endRow = [&]() -> bool {
        endCell();
        if (rowHasText)
            table.rows_ << row;
        row = Row{};
        rowHasText = false;
        // rows_ includes the header, hence the +1: with maxRows 1000, the 1002nd kept row fails.
        return table.rows_.size() <= maxRows + 1;
    };
    auto tooManyRows = [&]() -> std::optional<ImportTable> {
        *error = tr("The file holds more than %1 rows; a database holds at most 1000 "
                    "pagers and 20 groups.")
                     .arg(maxRows);
        return std::nullopt;
    };

    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        // A quote opens a quoted cell only at the cell's start; anywhere else it is an ordinary
        // character.
        if (c == u'"' && cell.isEmpty()) {
            // A quoted cell: everything up to the closing quote is the cell's, line breaks too.
            rowHasText = true;
            ++i;
            while (i < size) {
                if (text[i] == u'"') {
                    // A doubled quote inside the cell stands for one literal quote.
                    if (i + 1 < size && text[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == u'\r' || text[i] == u'\n') {
                    // CR LF inside a cell is one line break, kept as LF.
                    if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                        ++i;
                    ++line;
                    cell += u'\n';
                    ++i;
                    continue;
                }
                cell += text[i++];
            }
            // Characters after the closing quote and before the separator join the same cell as
            // plain text.
            continue;
        }
        if (c == table.separator_) {
            endCell();
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end; a lone CR ends a row too.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            ++i;
            if (!endRow())
                return tooManyRows();
            // The next row starts on the following line even when the row just ended was dropped
            // as blank.
            row.line = ++line;
            continue;
        }
        if (!c.isSpace())
            rowHasText = true;
        cell += c;
        ++i;
    }
    // The last row needs no line break; after a trailing one, the empty row left here is dropped.
    if (!endRow())
        return tooManyRows();
    return table;
}
