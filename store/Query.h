#pragma once

#include "store/DbText.h"
#include "store/QuerySettings.h"
#include "store/Rows.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace store {

class Connection;
namespace fb {
class Transaction;
struct Prepared;
} // namespace fb

// A statement with a fixed stored text and positional parameters. The stored text names its
// parameters ":NAME"; they are sent as "?" in order and bound by index. The statement is prepared
// once per connection and run in a transaction of its own each time. The field readers read the
// current row of the last run's rows.
class Query {
public:
    Query(Connection& connection, const QStringList& lines, QuerySettings settings = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The exact stored text: the lines joined with CR LF.
    const QString& sql() const { return storedText; }
    const QStringList& params() const { return paramNames; }
    const QuerySettings& settings() const { return querySettings; }

    void bindText(int index, const QString& text);
    void bindText(int index, const DbText& text);
    void bindDate(int index, QDate date);
    void bindDateTime(int index, const QDateTime& moment);
    void bindInteger(int index, qint64 number);
    void bindNull(int index);

    void open();
    void close();
    // Runs the query again with the values bound now; a closed query cannot be refreshed.
    void refresh();
    // Runs a command (update); returns the number of rows it changed.
    int execute();
    // The transaction the last command ran in, when its settings note it; 0 otherwise.
    qint64 lastTransaction() const { return transactionNumber; }

    bool isOpen() const { return opened; }
    int recordCount() const { return rowTotal; }
    void first() { position = 0; }
    void next() { ++position; }
    // Moves to a row by its number, counted from 0.
    void seek(int row) { position = row; }
    bool eof() const { return position >= rowTotal; }

    bool isNull(const char* field) const;
    QString fieldText(const char* field) const;
    DbText fieldKey(const char* field) const;
    int fieldInteger(const char* field) const;
    // A date or timestamp in local time; only where one is really read, since it looks up the
    // time zone.
    QDateTime fieldDateTime(const char* field) const;
    // The rows of the last run, to keep or to read by row and column number.
    const Rows& rows() const { return fetched; }

    // Forgets the prepared statement; the connection calls this before it detaches.
    void releaseStatement();

    // A bound parameter value.
    struct Param {
        enum class Kind { Null, Text, Date, DateTime, Integer };
        Kind kind = Kind::Null;
        DbText text;
        // Kept apart: a QDateTime in local time looks up the time zone.
        QDate date;
        QTime time;
        qint64 integer = 0;
    };

private:
    struct InputMessage;

    void run(bool fetch);
    void runOnce(bool fetch);
    void prepare(fb::Transaction& transaction);
    void readCappedColumnsWhole(fb::Transaction& transaction);
    InputMessage inputMessage() const;
    void fetchAll(fb::Transaction& transaction, InputMessage& input);
    // The position of a column by name; throws DbError for a name the statement lacks.
    int columnOf(const char* name) const;

    Connection& connection;
    QString storedText;
    QString positionalText;
    QStringList paramNames;
    QuerySettings querySettings;
    std::vector<Param> paramValues;
    // The statement and its output's layout, once prepared on the connection.
    std::unique_ptr<fb::Prepared> prepared;
    std::vector<Column> columns;

    bool opened = false;
    Rows fetched;
    int rowTotal = 0; // the rows fetched, or changed by a command
    qint64 transactionNumber = 0;
    int position = 0;
};

} // namespace store
