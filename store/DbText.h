#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// Firebird character set numbers the station deals with.
enum CharSet : unsigned {
    CharSetNone = 0,
    CharSetOctets = 1,
    CharSetUtf8 = 4,
    CharSetWin1252 = 53
};

// A text value exactly as the database sent it: its bytes and their character set. Keys read from
// a row are bound back with these bytes, so an update always matches the row it came from, also
// in columns of character set NONE holding single-byte text.
struct DbText {
    QByteArray bytes;
    unsigned charSet = CharSetUtf8;

    static DbText fromString(const QString& text) { return {text.toUtf8(), CharSetUtf8}; }
    // Decoded by its character set; bytes that are not valid UTF-8 are read as Windows-1252.
    QString toString() const;
    bool isEmpty() const { return bytes.isEmpty(); }
    friend bool operator==(const DbText&, const DbText&) = default;
};

} // namespace store
