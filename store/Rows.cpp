/*
 * Keeps the rows of one fetch in compact form and decodes a value only when it is read. RowBlocks
 * turns each output message written into room() into a kept row when keep() is called: a NULL
 * bitmap, then only the bytes of the values that are not NULL, packed into blocks of 32 KiB or
 * more. Rows trims the RowBlocks once the last row is in and shares it read-only among its copies.
 * Each reader goes through field(), which finds the value by walking past the earlier values of
 * the row, then decodes it by its column's type. Fixed-length text is either stripped of trailing
 * blanks or padded back to its width in characters, as trimFixedChar selects.
 */
#include "store/Rows.h"

#include "store/DbError.h"
#include "store/Firebird.h"

#include <algorithm>
#include <cstring>
#include <ibase.h>

namespace store {

namespace {

// Rows are kept one after the other in blocks, so a value may sit anywhere in them.
using fb::load;

// The most bytes one character takes in a character set, used to turn a column's byte width into a
// width in characters; any other set counts as one byte a character.
unsigned bytesPerCharacter(unsigned charSet) {
    switch (charSet) {
    case CharSetUtf8:
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

QDate decodeDate(ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    fb::util()->decodeDate(date, &year, &month, &day);
    return QDate(int(year), int(month), int(day));
}

QTime decodeTime(ISC_TIME time) {
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    fb::util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    // The fractions come in ten-thousandths of a second, and QTime takes milliseconds: 12345
    // becomes 1234 ms, so the last digit is dropped.
    return QTime(int(hours), int(minutes), int(seconds), int(fractions / 10));
}

// A date as ISO text, without going through local time (which would look up the time zone).
QString dateText(ISC_DATE date) {
    return decodeDate(date).toString(Qt::ISODate);
}

QString timestampText(const ISC_TIMESTAMP& stamp) {
    return dateText(stamp.timestamp_date) + QLatin1Char('T') +
           decodeTime(stamp.timestamp_time).toString(Qt::ISODate);
}

// Fixed-length text arrives padded to the column's byte width; keep as many trailing blanks as the
// declared width in characters allows, or none.
QByteArray fixedText(const char* data, unsigned length, unsigned charSet, bool trim) {
    // Every trailing blank is stripped first, so a trimmed value is the bytes up to its last
    // non-blank.
    QByteArray bytes(data, length);
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == ' ')
        --end;
    bytes.truncate(end);
    if (trim)
        return bytes;
    // Counted as the value is shown: Windows-1252 text has one byte a character.
    const qsizetype characters = DbText{bytes, charSet}.toString().size();
    // For example, a CHAR(10) in UTF8 arrives as 40 bytes, "ABC" followed by 37 blanks; it counts
    // 3 characters and a width of 40 / 4 = 10, so 7 blanks are put back.
    const qsizetype width = length / bytesPerCharacter(charSet);
    if (characters < width)
        bytes.append(QByteArray(width - characters, ' '));
    return bytes;
}

bool isText(const Column& column) {
    return column.type == SQL_VARYING || column.type == SQL_TEXT;
}

bool isInteger(const Column& column) {
    return column.type == SQL_SHORT || column.type == SQL_LONG || column.type == SQL_INT64;
}

qint64 integerValue(const unsigned char* data, const Column& column) {
    qint64 number = column.type == SQL_SHORT  ? load<qint16>(data)
                    : column.type == SQL_LONG ? load<qint32>(data)
                                              : load<qint64>(data);
    // A negative scale is dropped one decimal at a time, truncating toward zero: 12345 at scale -2
    // gives 123, and -12345 gives -123.
    for (int i = column.scale; i < 0; ++i)
        number /= 10;
    return number;
}

DbText textValue(const unsigned char* data, const Column& column, bool trimFixedChar) {
    // A variable-length value is a two-byte length followed by that many bytes; a padded one goes
    // through fixedText with the length that arrived, not the declared one.
    if (column.type == SQL_VARYING) {
        const auto length = load<unsigned short>(data);
        const auto* text = reinterpret_cast<const char*>(data + 2);
        if (column.padded)
            return {fixedText(text, length, column.charSet, trimFixedChar), column.charSet};
        return {QByteArray(text, length), column.charSet};
    }
    // Fixed-length text takes the column's full declared byte length.
    return {fixedText(reinterpret_cast<const char*>(data), column.length, column.charSet,
                      trimFixedChar),
            column.charSet};
}

} // namespace

namespace {

bool isNullIn(const unsigned char* message, const Column& column) {
    // The null indicator is a short at the column's nullOffset in the message; any nonzero value
    // means NULL.
    return load<short>(message + column.nullOffset) != 0;
}

// The bytes a value takes in a kept row.
size_t keptLength(const unsigned char* value, const Column& column) {
    // Variable-length text is kept as its two length bytes plus the bytes it uses, not its
    // declared width; every other type keeps its full declared length.
    return column.type == SQL_VARYING ? 2 + load<unsigned short>(value) : column.length;
}

size_t nullBytes(size_t columns) {
    // One bit a column, rounded up to whole bytes: 9 columns take 2 bytes.
    return (columns + 7) / 8;
}

} // namespace

// Blocks stay under the allocator's threshold for mapping memory of their own, so the blocks of
// rows let go are reused by the next fetch rather than mapped and zeroed afresh.
constexpr size_t blockBytes = 32 * 1024;

RowBlocks::RowBlocks(const std::vector<Column>& described, size_t messageLength)
    : columns(described), message(std::max<size_t>(1, messageLength)) {}

void RowBlocks::keep() {
    // The row's length is counted before anything is copied, so a block is chosen first and a row
    // never spans two blocks.
    size_t length = nullBytes(columns.size());
    for (const Column& column : columns)
        if (!isNullIn(message.data(), column))
            length += keptLength(message.data() + column.offset, column);
    // A new block starts when there is none yet or the row does not fit in what is left; for
    // example, with 32700 of 32768 bytes used, a 100-byte row opens a new block and the last 68
    // bytes stay unused.
    if (blocks.empty() || blockUsed + length > blockSize) {
        // A row longer than a block (a wide text filled) gets a block of its own length.
        blockSize = std::max(blockBytes, length);
        blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize));
        blockUsed = 0;
        // Marks where the last block's rows begin, so that trim() can move just those rows.
        firstRowOfBlock = starts.size();
    }
    unsigned char* kept = blocks.back().get() + blockUsed;
    // The block memory is not zeroed when allocated, so the bitmap is cleared here before its NULL
    // bits are set.
    std::memset(kept, 0, nullBytes(columns.size()));
    unsigned char* end = kept + nullBytes(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (isNullIn(message.data(), column)) {
            // Column c is bit c % 8 of byte c / 8: column 10 is bit 2 of byte 1.
            kept[c / 8] |= static_cast<unsigned char>(1u << (c % 8));
            continue;
        }
        const unsigned char* value = message.data() + column.offset;
        end = std::copy_n(value, keptLength(value, column), end);
    }
    // The pointer stays valid while more rows arrive, since growing the vector of blocks moves
    // only the owning pointers, never the blocks themselves.
    starts.push_back(kept);
    blockUsed += length;
}

void RowBlocks::trim() {
    message = {};
    starts.shrink_to_fit();
    // There is nothing to shrink when no row was kept or the last block is exactly full.
    if (blocks.empty() || blockUsed == blockSize)
        return;
    // Only the last block is copied to a fitted size; the earlier blocks keep their unused ends.
    auto fitted = std::make_unique_for_overwrite<unsigned char[]>(std::max<size_t>(1, blockUsed));
    std::memcpy(fitted.get(), blocks.back().get(), blockUsed);
    // The rows of the last block move with it.
    for (size_t row = firstRowOfBlock; row < starts.size(); ++row)
        starts[row] = fitted.get() + (starts[row] - blocks.back().get());
    blocks.back() = std::move(fitted);
    blockSize = blockUsed;
}

int columnNamed(const std::vector<Column>& columns, const char* name) {
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const Column& c) { return c.name == name; });
    if (found == columns.end())
        throw DbError(std::string("Champ inconnu : ") + name);
    return int(found - columns.begin());
}

Rows::Rows(std::vector<Column> columns, RowBlocks rows, bool trimFixedChar) {
    // The rows are trimmed before they are shared, because the shared Data is const from here on.
    rows.trim();
    // A new run builds a new Data, so a copy made earlier still reads its own rows.
    data = std::make_shared<const Data>(Data{std::move(columns), std::move(rows), trimFixedChar});
}

int Rows::column(const char* name) const {
    // A default-constructed Rows has no columns, so every name throws.
    return columnNamed(data ? data->columns : std::vector<Column>(), name);
}

const unsigned char* Rows::field(int row, int column, const Column** described) const {
    // count() is 0 when there is no data, so the later dereferences of data are reached only with
    // rows present.
    if (row < 0 || row >= count())
        throw DbError("Aucune ligne courante");
    if (column < 0 || size_t(column) >= data->columns.size())
        throw DbError("Champ inconnu");
    const Column& found = data->columns[size_t(column)];
    *described = &found;
    const unsigned char* kept = data->rows.row(row);
    if (kept[column / 8] & (1u << (column % 8)))
        return nullptr;
    // The values of the columns before it that are not NULL come first.
    const unsigned char* value = kept + nullBytes(data->columns.size());
    // A value's place is not stored, so it is found by skipping each earlier value that is not
    // NULL: with A NULL and B a VARCHAR holding "hi", C starts 4 bytes after the bitmap.
    for (int before = 0; before < column; ++before)
        if (!(kept[before / 8] & (1u << (before % 8))))
            value += keptLength(value, data->columns[size_t(before)]);
    return value;
}

bool Rows::isNull(int row, int column) const {
    const Column* described = nullptr;
    return field(row, column, &described) == nullptr;
}

// The value is decoded by its column's type; dates and timestamps become ISO text without going
// through local time, and NULL or any other type gives an empty string.
QString Rows::text(int row, int column) const {
    const Column* described = nullptr;
    const unsigned char* value = field(row, column, &described);
    if (!value)
        return QString();
    if (isText(*described))
        return textValue(value, *described, data->trimFixedChar).toString();
    if (isInteger(*described))
        return QString::number(integerValue(value, *described));
    if (described->type == SQL_TIMESTAMP)
        return timestampText(load<ISC_TIMESTAMP>(value));
    if (described->type == SQL_TYPE_DATE)
        return dateText(load<ISC_DATE>(value)) + QStringLiteral("T00:00:00");
    return QString();
}

DbText Rows::key(int row, int column) const {
    const Column* described = nullptr;
    const unsigned char* value = field(row, column, &described);
    if (value && isText(*described))
        return textValue(value, *described, data->trimFixedChar);
    // A value that is not text becomes a DbText built from its text form.
    return DbText::fromString(text(row, column));
}

QByteArrayView Rows::sentBytes(int row, int column) const {
    const Column* described = nullptr;
    const unsigned char* value = field(row, column, &described);
    if (!value)
        return {};
    // Variable-length text gives only the bytes it uses; every other value gives its full declared
    // length.
    if (described->type == SQL_VARYING)
        return {value + 2, qsizetype(load<unsigned short>(value))};
    return {value, qsizetype(described->length)};
}

int Rows::integer(int row, int column) const {
    const Column* described = nullptr;
    const unsigned char* value = field(row, column, &described);
    if (!value)
        return 0;
    if (isInteger(*described))
        return int(integerValue(value, *described));
    // Text is trimmed of blanks whatever the setting and parsed as an integer; text that is not a
    // number gives 0, as toInt does.
    if (isText(*described))
        return textValue(value, *described, true).toString().trimmed().toInt();
    return 0;
}

QDateTime Rows::dateTime(int row, int column) const {
    const Column* described = nullptr;
    const unsigned char* value = field(row, column, &described);
    // The date and time are combined into a QDateTime in local time; NULL or any other type gives
    // an invalid QDateTime.
    if (value && described->type == SQL_TIMESTAMP) {
        const auto stamp = load<ISC_TIMESTAMP>(value);
        return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
    }
    if (value && described->type == SQL_TYPE_DATE)
        return QDateTime(decodeDate(load<ISC_DATE>(value)), QTime(0, 0));
    return QDateTime();
}

} // namespace store
