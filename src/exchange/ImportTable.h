#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A spreadsheet's text as rows of cells: what a TSV or CSV file holds, whichever of the usual
// ways it was saved in.
//
// Encoding: a BOM says UTF-8 or UTF-16; without one, text that is valid UTF-8 is read as UTF-8,
// anything else as Latin-1 (what older spreadsheets save). A NUL byte outside UTF-16 means the
// file is no text at all. Separator: a TAB when the first line holds one, otherwise the comma or
// semicolon it holds more of (a semicolon is what spreadsheets write where the comma is the
// decimal mark). A cell that starts with a double quote runs to the closing quote, separators
// and line breaks included, with "" standing for one quote. Lines end in CR LF, LF or CR; lines
// with nothing on them are skipped.
class ImportTable {
    Q_DECLARE_TR_FUNCTIONS(ImportTable)
public:
    struct Row {
        int line = 0; // where the row starts in the file, from 1
        QStringList cells;
    };

    // The rows, the first being the header; nothing and the reason when the bytes are no text,
    // or hold more than maxRows rows after the header.
    static std::optional<ImportTable> parse(const QByteArray& bytes, int maxRows, QString* error);

    QChar separator() const { return separator_; }
    const QList<Row>& rows() const { return rows_; }

    // The text of the bytes, BOM removed; nothing when they are binary (error says why).
    static std::optional<QString> decode(const QByteArray& bytes, QString* error);

private:
    QChar separator_;
    QList<Row> rows_;
};
