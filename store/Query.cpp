/*
 * Runs one stored SQL statement on the connection. Named parameters become positional ones at
 * construction and values are bound by index. Each run prepares the statement once, builds an
 * input message from the bound values, and then either fetches every row or executes and counts
 * the affected rows, inside one transaction that is committed at the end. run wraps runOnce with
 * one reconnect and a few retries of update conflicts, and prepare may swap the statement for a
 * wrapping select so that capped text columns arrive as their own bytes. Fetched rows stay in
 * memory and are read at position by the field accessors, and the query is registered with its
 * connection for its whole life.
 */
#include "store/Query.h"

#include "store/CappedColumns.h"
#include "store/Connection.h"
#include "store/Firebird.h"
#include "store/SqlText.h"

#include <QElapsedTimer>
#include <QThread>
#include <ibase.h>

using namespace Firebird;

namespace store {

namespace {

// Four attempts with pauses of 20 ms times the attempt number add up to at most 20 + 40 + 60 = 120
// ms of pauses before a conflicting update gives up.
constexpr int conflictAttempts = 4;
constexpr unsigned long conflictPauseMilliseconds = 20;

ISC_DATE encodeDate(QDate date) {
    return fb::util()->encodeDate(unsigned(date.year()), unsigned(date.month()),
                                  unsigned(date.day()));
}

ISC_TIME encodeTime(QTime time) {
    // The time fraction is counted in tenths of a millisecond, so milliseconds are multiplied by
    // ten: 12:30:05.250 gives a fraction of 2500.
    return fb::util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()),
                                  unsigned(time.second()), unsigned(time.msec() * 10));
}

// Each column gets its alias, type, character set, length, scale, and data and null offsets within
// the output message. Masking the low bit of the type makes the nullable and non-nullable forms of
// a type equal.
std::vector<Column> describeColumns(IMessageMetadata* metadata) {
    fb::Status status;
    std::vector<Column> columns(metadata->getCount(&status));
    for (unsigned i = 0; i < columns.size(); ++i) {
        Column& column = columns[i];
        column.name = metadata->getAlias(&status, i);
        column.type = metadata->getType(&status, i) & ~1u;
        column.charSet = metadata->getCharSet(&status, i);
        column.length = metadata->getLength(&status, i);
        column.offset = metadata->getOffset(&status, i);
        column.nullOffset = metadata->getNullOffset(&status, i);
        column.scale = metadata->getScale(&status, i);
    }
    return columns;
}

} // namespace

// The parameters as one message of our own layout, so that a key is sent with the bytes and
// character set it arrived with.
struct Query::InputMessage {
    // The layout built from the bound values; null when the statement has no parameters.
    fb::Ref<IMessageMetadata> metadata;
    // Zero-filled bytes of that layout. data() gives null for an empty buffer, so a statement
    // without parameters passes no message.
    std::vector<unsigned char> buffer;
    unsigned char* data() { return buffer.empty() ? nullptr : buffer.data(); }
};

// The lines are joined with CR LF into storedText. toPositional fills paramNames, and each entry
// gets one value slot in paramValues.
Query::Query(Connection& owner, const QStringList& lines, QuerySettings settings)
    : connection(owner), storedText(lines.join(QStringLiteral("\r\n"))), querySettings(settings) {
    positionalText = sql::toPositional(storedText, &paramNames);
    paramValues.resize(size_t(paramNames.size()));
    connection.registerQuery(this);
}

// Once destroyed, the query no longer appears in its connection's set of queries.
Query::~Query() {
    releaseStatement();
    connection.unregisterQuery(this);
}

void Query::bindText(int index, const QString& text) {
    bindText(index, DbText::fromString(text));
}

// at() throws std::out_of_range for an index past the parameters. A binding stays until it is
// replaced, so a query can run again with only some values changed.
void Query::bindText(int index, const DbText& text) {
    Param& param = paramValues.at(size_t(index));
    param.kind = Param::Kind::Text;
    param.text = text;
}

// An invalid date binds NULL; the time slot is set to midnight.
void Query::bindDate(int index, QDate date) {
    Param& param = paramValues.at(size_t(index));
    param.kind = date.isValid() ? Param::Kind::Date : Param::Kind::Null;
    param.date = date;
    param.time = QTime(0, 0);
}

// An invalid moment binds NULL.
void Query::bindDateTime(int index, const QDateTime& moment) {
    Param& param = paramValues.at(size_t(index));
    param.kind = moment.isValid() ? Param::Kind::DateTime : Param::Kind::Null;
    param.date = moment.date();
    param.time = moment.time();
}

void Query::bindInteger(int index, qint64 number) {
    Param& param = paramValues.at(size_t(index));
    param.kind = Param::Kind::Integer;
    param.integer = number;
}

void Query::bindNull(int index) {
    paramValues.at(size_t(index)).kind = Param::Kind::Null;
}

void Query::open() {
    run(true);
}

// Drops the fetched rows and marks the query closed, so refresh throws until open runs again. The
// prepared statement is kept.
void Query::close() {
    opened = false;
    fetched = Rows();
    rowTotal = 0;
    position = 0;
}

void Query::refresh() {
    if (!opened)
        throw DbError("Requête fermée : elle ne peut pas être relancée");
    run(true);
}

// run(false) leaves the affected-row count in rowTotal.
int Query::execute() {
    run(false);
    return recordCount();
}

// The next run prepares the statement again.
void Query::releaseStatement() {
    prepared.reset();
}

// A statement whose link broke reconnects once and runs again; an update that lost a race with
// another station's update of the same row runs again in a new transaction, after a short pause.
// Both are safe: a query only reads, and both updates set a fixed value.
void Query::run(bool fetch) {
    // A link marked lost by an earlier call is reconnected before the first attempt.
    connection.reopenIfLost();
    if (!connection.isOpen())
        throw DbError("Base de données non connectée");
    bool reconnected = false;
    // Each attempt times itself. A lost link allows one reconnect per call, and a second lost link
    // in the same call throws.
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        try {
            runOnce(fetch);
            return;
        } catch (const FbException& error) {
            const std::string text = "Erreur de la base de données : " + fb::message(error);
            if (fb::isConnectionLost(error)) {
                connection.markLost();
                if (reconnected)
                    throw DbError(text);
                reconnected = true;
                connection.reopenIfLost();
                continue;
            }
            // A conflict met at once lost a race and may win the next; one met after waiting out
            // the lock timeout means the other writer still holds the row: waiting again would
            // only freeze the window longer.
            const bool waitedOutTheLock = clock.elapsed() >= fb::lockTimeoutSeconds * 1000 / 2;
            // Only an execute is retried; a conflict during a fetch throws at once. Example: an
            // update conflict after 300 ms on attempt 2 pauses 40 ms and runs again, while one
            // after 2600 ms throws and causeOf chooses Locked or Conflict.
            if (!fetch && fb::isUpdateConflict(error) && !waitedOutTheLock &&
                attempt < conflictAttempts) {
                QThread::msleep(conflictPauseMilliseconds * attempt);
                continue;
            }
            // causeOf gets the time this attempt took, so the caller can tell a row still held
            // from a row changed and released.
            throw DbError(text, fb::causeOf(error, clock.elapsed()));
        }
    }
}

void Query::runOnce(bool fetch) {
    // A fetch uses the read-only transaction and an execute uses the waiting write one. If
    // anything below throws, the Transaction rolls back, so a failed attempt leaves no change.
    fb::Transaction transaction(fb::attachmentOf(connection), !fetch);
    prepare(transaction);
    // Built anew on each attempt from the current bindings.
    InputMessage input = inputMessage();
    if (fetch) {
        fetchAll(transaction, input);
    } else {
        fb::Status status;
        prepared->statement->execute(&status, transaction.get(), input.metadata.get(), input.data(),
                                     nullptr, nullptr);
        rowTotal = int(prepared->statement->getAffectedRecords(&status));
        // The number is read before the commit below, while the transaction still exists; it stays
        // 0 unless the settings ask for it.
        transactionNumber = querySettings.notesTransaction ? transaction.number() : 0;
    }
    transaction.commit();
}

// Prepared once per Query and reused by later runs and retries. columns describes the output
// message and is what fetchAll and the field accessors use.
void Query::prepare(fb::Transaction& transaction) {
    if (prepared)
        return;
    fb::Status status;
    auto made = std::make_unique<fb::Prepared>();
    made->statement.reset(fb::attachmentOf(connection)
                              ->prepare(&status, transaction.get(), 0,
                                        positionalText.toUtf8().constData(), SQL_DIALECT_V6,
                                        IStatement::PREPARE_PREFETCH_METADATA));
    made->outputMetadata.reset(made->statement->getOutputMetadata(&status));
    columns = describeColumns(made->outputMetadata.get());
    prepared = std::move(made);
    // Called after prepared is set, since it works on prepared and may replace its statement, its
    // metadata and columns.
    readCappedColumnsWhole(transaction);
}

// A long text in a column the UTF8 connection caps would fail the whole fetch (see
// CappedColumns.h): such columns are read as their own bytes by a select around the stored text.
// A statement that cannot be put inside a select (two columns of one name, a lock), or whose
// columns cannot be looked up, runs as stored.
void Query::readCappedColumnsWhole(fb::Transaction& transaction) {
    fb::Status status;
    // Only a select has rows to read.
    if (prepared->statement->getType(&status) != isc_info_sql_stmt_select)
        return;
    std::vector<CappedColumn> capped;
    fb::Ref<IStatement> wrapped;
    try {
        capped = findCappedColumns(fb::attachmentOf(connection), transaction.get(),
                                   prepared->outputMetadata.get());
        if (capped.empty())
            return;
        wrapped.reset(
            fb::attachmentOf(connection)
                ->prepare(&status, transaction.get(), 0,
                          readingOwnBytes(positionalText, columns, capped).toUtf8().constData(),
                          SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA));
    } catch (const FbException& error) {
        // A lost link goes up to run so that it can reconnect; any other failure keeps the
        // statement as stored.
        if (fb::isConnectionLost(error))
            throw;
        return;
    }
    fb::Ref<IMessageMetadata> wrappedOutput(wrapped->getOutputMetadata(&status));
    std::vector<Column> whole = describeColumns(wrappedOutput.get());
    // A wrapping select with a different number of columns is dropped, and the stored statement
    // stays.
    if (whole.size() != columns.size())
        return;
    // Move-assigning the Ref fields releases the stored statement and its metadata.
    prepared->statement = std::move(wrapped);
    prepared->outputMetadata = std::move(wrappedOutput);
    columns = ownBytesColumns(std::move(whole), columns, capped);
}

// The layout: each value with the type it was bound with; text with its own length and
// character set.
static IMessageMetadata* describeParams(const std::vector<Query::Param>& params) {
    fb::Status status;
    const unsigned total = unsigned(params.size());
    fb::Ref<IMetadataBuilder> builder(fb::master()->getMetadataBuilder(&status, total));
    // Every type is given with +1, its nullable form, so any value can be sent as NULL. Null and
    // Text kinds both become VARCHAR with the text's character set, at least 1 byte long: empty
    // text gives VARCHAR(1).
    for (unsigned i = 0; i < total; ++i) {
        const Query::Param& param = params[i];
        if (param.kind == Query::Param::Kind::Date) {
            builder->setType(&status, i, SQL_TYPE_DATE + 1);
        } else if (param.kind == Query::Param::Kind::DateTime) {
            builder->setType(&status, i, SQL_TIMESTAMP + 1);
        } else if (param.kind == Query::Param::Kind::Integer) {
            builder->setType(&status, i, SQL_INT64 + 1);
            builder->setScale(&status, i, 0);
        } else {
            builder->setType(&status, i, SQL_VARYING + 1);
            builder->setLength(&status, i,
                               unsigned(std::max<qsizetype>(1, param.text.bytes.size())));
            builder->setCharSet(&status, i, param.text.charSet);
        }
    }
    // The caller gets the built metadata and holds it in a Ref.
    return builder->getMetadata(&status);
}

Query::InputMessage Query::inputMessage() const {
    InputMessage input;
    if (paramValues.empty())
        return input;
    fb::Status status;
    input.metadata.reset(describeParams(paramValues));
    input.buffer.assign(input.metadata->getMessageLength(&status), 0);
    for (unsigned i = 0; i < paramValues.size(); ++i) {
        const Param& param = paramValues[i];
        // Offsets come from the metadata, so each value sits where the server reads it. The null
        // indicator written next is -1 for NULL and 0 otherwise.
        unsigned char* data = input.buffer.data() + input.metadata->getOffset(&status, i);
        *reinterpret_cast<short*>(input.buffer.data() + input.metadata->getNullOffset(&status, i)) =
            param.kind == Param::Kind::Null ? -1 : 0;
        if (param.kind == Param::Kind::Date) {
            *reinterpret_cast<ISC_DATE*>(data) = encodeDate(param.date);
        } else if (param.kind == Param::Kind::DateTime) {
            *reinterpret_cast<ISC_TIMESTAMP*>(data) = {encodeDate(param.date),
                                                       encodeTime(param.time)};
        } else if (param.kind == Param::Kind::Integer) {
            *reinterpret_cast<qint64*>(data) = param.integer;
        } else if (param.kind == Param::Kind::Text) {
            *reinterpret_cast<unsigned short*>(data) =
                static_cast<unsigned short>(param.text.bytes.size());
            // A VARCHAR value is a two-byte length followed by its bytes. The layout's length came
            // from the same byte count, so the copy fits.
            std::copy(param.text.bytes.begin(), param.text.bytes.end(), data + 2);
        }
    }
    return input;
}

// Every row is read before the transaction commits: fetchNext writes each row into rows.room(),
// and keep() runs only while it returns RESULT_OK.
void Query::fetchAll(fb::Transaction& transaction, InputMessage& input) {
    fb::Status status;
    RowBlocks rows(columns, prepared->outputMetadata->getMessageLength(&status));
    fb::Ref<IResultSet> cursor(prepared->statement->openCursor(&status, transaction.get(),
                                                               input.metadata.get(), input.data(),
                                                               prepared->outputMetadata.get(), 0));
    while (cursor->fetchNext(&status, rows.room()) == IStatus::RESULT_OK)
        rows.keep();
    cursor->close(&status);
    // close ends the cursor itself on success, so the Ref forgets it rather than releasing it.
    cursor.forget();
    // Opening again starts reading at the first row.
    fetched = Rows(columns, std::move(rows), querySettings.trimFixedChar);
    rowTotal = fetched.count();
    opened = true;
    position = 0;
}

int Query::columnOf(const char* name) const {
    return columnNamed(columns, name);
}

// Every field accessor reads the current position, looking the column up by name.
bool Query::isNull(const char* name) const {
    return fetched.isNull(position, columnOf(name));
}

QString Query::fieldText(const char* name) const {
    return fetched.text(position, columnOf(name));
}

DbText Query::fieldKey(const char* name) const {
    return fetched.key(position, columnOf(name));
}

int Query::fieldInteger(const char* name) const {
    return fetched.integer(position, columnOf(name));
}

QDateTime Query::fieldDateTime(const char* name) const {
    return fetched.dateTime(position, columnOf(name));
}

} // namespace store
