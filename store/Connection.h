#pragma once

#include <QString>
#include <memory>
#include <set>

namespace store {

class Query;
namespace fb {
struct Attachment;
}

// The station's one database connection. A plain path opens the file with the embedded engine;
// "host:path" goes to a server. Every statement runs in its own short read-committed transaction
// that is committed at once (auto-commit), so each run sees what other stations committed.
class Connection {
public:
    static constexpr const char* defaultUser = "SYSDBA";
    static constexpr const char* defaultPassword = "masterkey";

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Blanks and control characters around the database name are removed.
    void setDatabase(const QString& location);
    QString database() const { return databaseName; }
    // The user it connects as (the settings' database/user); SYSDBA unless set. Used at the next
    // open.
    void setUser(const QString& name) { userText = name; }
    QString user() const { return userText; }
    // The client library's ISC_PASSWORD environment variable takes precedence over this; a
    // password file in the configuration folder (PasswordFile.h) replaces the default, whatever
    // the user.
    void setPassword(const QString& password) { passwordText = password; }
    QString password() const;

    // Every statement is committed when it has run; the flag only records the start's setting.
    void setAutoCommit(bool on) { autoCommitOn = on; }
    bool autoCommit() const { return autoCommitOn; }

    void open();
    // Creates the database file (UTF8 by default) and leaves the connection open on it.
    void create(const QString& defaultCharSet = QStringLiteral("UTF8"));
    void close();
    bool isOpen() const;

    // Runs one statement without parameters (DDL, inserts of tools and test fixtures).
    void executeImmediate(const QString& sql);
    // Runs a script of statements separated by ';' (outside quotes), each committed.
    void executeScript(const QString& script);

    // The client library's attachment, for the store's own code (store/Firebird.h).
    fb::Attachment& handle() const { return *attachment; }
    // Called by a query that saw the link to the database break: the connection is closed, and
    // the next open (or the next statement, through reopenIfLost) reconnects.
    void markLost();
    // Reconnects a connection whose link broke; a connection closed on purpose stays closed.
    void reopenIfLost();

private:
    friend class Query;
    void attach(bool createFile, const QString& defaultCharSet);
    void registerQuery(Query* query) { queries.insert(query); }
    void unregisterQuery(Query* query) { queries.erase(query); }

    QString databaseName;
    QString userText = QString::fromLatin1(defaultUser);
    QString passwordText = QString::fromLatin1(defaultPassword);
    std::unique_ptr<fb::Attachment> attachment;
    bool lost = false;
    bool autoCommitOn = false;
    std::set<Query*> queries;
};

} // namespace store
