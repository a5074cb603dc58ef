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

// Rows of one length in blocks of memory: the server writes a row straight into its place, and the
// rows fetched do not move while more arrive.
class RowBlocks {
public:
    explicit RowBlocks(size_t rowLength = 0);
    // Memory for the next row; it becomes a row when keep() follows.
    unsigned char* room();
    void keep() { ++rows; }
    int count() const { return rows; }
    size_t rowLength() const { return length; }
    const unsigned char* row(int index) const {
        return blocks[size_t(index) / perBlock].get() + (size_t(index) % perBlock) * stride;
    }

private:
    friend class Rows;
    // Gives back the unused end of the last block, once the last row is in: a result of a few rows
    // keeps a few rows' memory.
    void trim();

    size_t length;
    size_t stride; // the length rounded up, so that every row starts aligned as the first
    size_t perBlock;
    int rows = 0;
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
    // The value's bytes in the row, or nullptr for NULL.
    const unsigned char* field(int row, int column, const Column** described) const;

    std::shared_ptr<const Data> data;
};

} // namespace store
