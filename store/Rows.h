#pragma once

#include "store/DbText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace store {

// A column of a statement's output message.
struct Column {
    QByteArray name; // as the server names it, compared with the field names callers pass
    unsigned type = 0;
    unsigned charSet = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    int scale = 0;
    // Fixed-length text that arrives as variable-length bytes (its own bytes, see CappedColumns.h).
    bool padded = false;
};

// The position of a column by its name; throws DbError for a name the columns lack.
int columnNamed(const std::vector<Column>& columns, const char* name);

// Rows as the server sent them, compacted as they arrive: a message holds every text at its
// declared width (four bytes a character in UTF8), a kept row only the bytes its values take. Rows
// are kept one after the other in blocks of memory, and the rows fetched do not move while more
// arrive. A kept row: a bit a column for NULL, then the value of each column that is not NULL in
// the message's own form (variable-length text as its length and its bytes only).
class RowBlocks {
public:
    RowBlocks() = default;
    // `messageLength` is the length of the output message the columns describe.
    RowBlocks(const std::vector<Column>& columns, size_t messageLength);
    // Memory for the next message; it becomes a row when keep() follows.
    unsigned char* room() { return message.data(); }
    void keep();
    int count() const { return int(starts.size()); }
    const unsigned char* row(int index) const { return starts[size_t(index)]; }

private:
    friend class Rows;
    // Gives back the unused end of the last block and the message, once the last row is in: a
    // result of a few rows keeps a few rows' memory.
    void trim();

    std::vector<Column> columns;
    std::vector<unsigned char> message;
    std::vector<const unsigned char*> starts;
    size_t blockUsed = 0;
    size_t blockSize = 0;
    size_t firstRowOfBlock = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
};

// The rows one run of a statement fetched, kept as the server sent them; a value is decoded only
// when it is read. Copies share the rows, and a copy stays as it is when its statement runs again:
// a board reads from the rows it was built from, whatever ran since.
class Rows {
public:
    Rows() = default;
    // Takes the rows once the last one is in.
    Rows(std::vector<Column> columns, RowBlocks rows, bool trimFixedChar);

    int count() const { return data ? data->rows.count() : 0; }
    // The position of a column by its name; throws DbError for a name the statement lacks.
    int column(const char* name) const;

    // Reading a row outside 0..count()-1 throws DbError.
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    // A text value with the bytes and character set it came with.
    DbText key(int row, int column) const;
    // A value's bytes as the server sent them (fixed-length text with all its padding), valid
    // while this object or a copy lives; empty for NULL. Equal bytes read as equal values.
    QByteArrayView sentBytes(int row, int column) const;
    int integer(int row, int column) const;
    // A date or timestamp in local time; only where one is really read, since it looks up the
    // time zone.
    QDateTime dateTime(int row, int column) const;

private:
    struct Data {
        std::vector<Column> columns;
        RowBlocks rows;
        // Off: fixed-length text keeps its trailing blanks.
        bool trimFixedChar = true;
    };
    // The value's bytes in the kept row, or nullptr for NULL.
    const unsigned char* field(int row, int column, const Column** described) const;

    std::shared_ptr<const Data> data;
};

} // namespace store
