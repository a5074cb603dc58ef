/*
 * Finds result columns that the UTF8 connection would cut and rewrites the statement so they are
 * read as raw bytes. findCappedColumns walks a statement's output description, keeps only table
 * columns described at the largest UTF8 length, and asks the system tables for each one's declared
 * character set, keeping those that are not UTF8. readingOwnBytes wraps the statement in a select
 * that casts those columns to OCTETS. ownBytesColumns then gives the wrapped columns back their
 * declared character set and fixed-length rule, so the rows read as the stored statement's would.
 */
#include "store/CappedColumns.h"

#include "store/Firebird.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace store {

namespace {

// The longest text the server describes for the UTF8 connection: 8,191 characters of 4 bytes.
constexpr unsigned longestDescribedUtf8 = 8191 * 4;
// A name of the system tables in UTF8 bytes.
constexpr unsigned longestName = 63 * 4;
// The longest variable-length text a message holds.
constexpr int longestText = 32765;

// Takes the table name and the column name, in that order, and returns the character set declared
// on the column's domain.
constexpr const char* ownCharSetText = "select F.RDB$CHARACTER_SET_ID from RDB$RELATION_FIELDS R "
                                       "join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                       "where R.RDB$RELATION_NAME = ? and R.RDB$FIELD_NAME = ?";

// Only a table column can be looked up; an expression is left as the server describes it.
bool mayBeCapped(IMessageMetadata* output, unsigned column) {
    fb::Status status;
    // The low bit of a Firebird SQL type only marks the column as nullable, so it is cleared
    // before the type is compared.
    const unsigned type = output->getType(&status, column) & ~1u;
    return (type == SQL_VARYING || type == SQL_TEXT) &&
           output->getCharSet(&status, column) == CharSetUtf8 &&
           output->getLength(&status, column) >= longestDescribedUtf8 &&
           *output->getRelation(&status, column) != '\0' &&
           *output->getField(&status, column) != '\0';
}

// Two names of the system tables, as UTF8 text.
IMessageMetadata* describeNames() {
    fb::Status status;
    // Two parameters, matching the two placeholders of the look-up statement.
    fb::Ref<IMetadataBuilder> builder(fb::master()->getMetadataBuilder(&status, 2));
    for (unsigned i = 0; i < 2; ++i) {
        builder->setType(&status, i, SQL_VARYING);
        builder->setLength(&status, i, longestName);
        builder->setCharSet(&status, i, CharSetUtf8);
    }
    return builder->getMetadata(&status);
}

void putName(std::vector<unsigned char>& message, IMessageMetadata* layout, unsigned index,
             const char* name) {
    fb::Status status;
    // A VARYING value is a two-byte length followed by its bytes; a name is cut at 252 bytes. For
    // example, "LISTE_TIRVO" is stored as length 11, then its 11 bytes.
    const auto length = static_cast<unsigned short>(std::min<size_t>(strlen(name), longestName));
    unsigned char* data = message.data() + layout->getOffset(&status, index);
    std::memcpy(data, &length, sizeof length);
    std::memcpy(data + sizeof length, name, length);
}

QString quoted(const QByteArray& name) {
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    return u'"' + QString::fromUtf8(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

std::vector<CappedColumn> findCappedColumns(IAttachment* attachment, ITransaction* transaction,
                                            IMessageMetadata* output) {
    fb::Status status;
    std::vector<CappedColumn> capped;
    fb::Ref<IStatement> lookUp;
    fb::Ref<IMessageMetadata> namesLayout;
    fb::Ref<IMessageMetadata> foundLayout;
    for (unsigned column = 0; column < output->getCount(&status); ++column) {
        if (!mayBeCapped(output, column))
            continue;
        // The look-up statement and its layouts are prepared only when the first candidate column
        // is met, so a statement with none costs no extra round trip.
        if (!lookUp) {
            lookUp.reset(
                attachment->prepare(&status, transaction, 0, ownCharSetText, SQL_DIALECT_V6, 0));
            namesLayout.reset(describeNames());
            foundLayout.reset(lookUp->getOutputMetadata(&status));
        }
        std::vector<unsigned char> names(namesLayout->getMessageLength(&status));
        putName(names, namesLayout.get(), 0, output->getRelation(&status, column));
        putName(names, namesLayout.get(), 1, output->getField(&status, column));
        std::vector<unsigned char> found(foundLayout->getMessageLength(&status));
        fb::Ref<IResultSet> cursor(lookUp->openCursor(&status, transaction, namesLayout.get(),
                                                      names.data(), foundLayout.get(), 0));
        // A column counts only when a row came back and its character-set field is not NULL; a
        // column the look-up does not find is left as described.
        const bool known =
            cursor->fetchNext(&status, found.data()) == IStatus::RESULT_OK &&
            fb::load<short>(found.data() + foundLayout->getNullOffset(&status, 0)) == 0;
        cursor->close(&status);
        // A successful close already releases the cursor, so the reference is dropped without
        // releasing it a second time.
        cursor.forget();
        const auto charSet =
            unsigned(fb::load<short>(found.data() + foundLayout->getOffset(&status, 0)));
        if (known && charSet != CharSetUtf8)
            capped.push_back({column, charSet});
    }
    return capped;
}

QString readingOwnBytes(const QString& statement, const std::vector<Column>& columns,
                        const std::vector<CappedColumn>& capped) {
    QStringList selected;
    for (size_t position = 0; position < columns.size(); ++position) {
        const QString name = quoted(columns[position].name);
        const bool cut = std::any_of(capped.begin(), capped.end(),
                                     [&](const CappedColumn& c) { return c.position == position; });
        // With columns A and B and B capped, this gives select STORED_ROWS."A",
        // cast(STORED_ROWS."B" as varchar(32765) character set OCTETS) as "B", keeping each
        // column's name.
        selected << (cut ? QStringLiteral("cast(STORED_ROWS.%1 as varchar(%2) character set "
                                          "OCTETS) as %1")
                               .arg(name, QString::number(longestText))
                         : QStringLiteral("STORED_ROWS.") + name);
    }
    // The statement on lines of its own: it may end with a comment.
    return QStringLiteral("select ") + selected.join(QStringLiteral(", ")) +
           QStringLiteral(" from (\n") + statement + QStringLiteral("\n) STORED_ROWS");
}

std::vector<Column> ownBytesColumns(std::vector<Column> wrapped, const std::vector<Column>& stored,
                                    const std::vector<CappedColumn>& capped) {
    for (const CappedColumn& column : capped) {
        // at() throws on a position outside the wrapped columns rather than writing past them.
        Column& read = wrapped.at(column.position);
        read.charSet = column.ownCharSet;
        // The cast turns CHAR into VARCHAR, so padded records whether the stored column had fixed
        // length and so kept trailing blanks.
        read.padded = stored.at(column.position).type == SQL_TEXT;
    }
    return wrapped;
}

} // namespace store
