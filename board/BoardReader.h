#pragma once

#include "board/AnalysesByVisit.h"
#include "store/Query.h"
#include "store/Rows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace store {
class Connection;
}

// What a board build reads from the database: its patient rows and every analysis of their visits.
struct BoardRows {
    quint64 request = 0;
    store::Rows patients;
    std::shared_ptr<const AnalysesByVisit> analyses;
    // Empty when both statements ran.
    QString error;
    // The link to the database broke and did not come back.
    bool linkLost = false;
};
Q_DECLARE_METATYPE(BoardRows)

// Runs a board's two statements on a thread of its own, on an attachment of its own to the
// window's database, so that the window thread goes on drawing and taking clicks meanwhile. An
// attachment must not be used from two threads at once: the window's connection keeps the claims
// and the updates. One read runs at a time; a request made meanwhile replaces the one still
// waiting, so at most one is running and one is waiting. The rows come back through `read`,
// queued to the window thread.
class BoardReader : public QObject {
    Q_OBJECT
public:
    // The statements are the window's own (their text and settings), run on the reader's
    // attachment; the database and password are the window connection's at each request.
    BoardReader(const store::Connection& window, const store::Query& patients,
                const store::Query& analyses);
    // Waits for the read that runs, if any, and detaches.
    ~BoardReader() override;

    // Asks for the rows of a date; returns the request's number, which its answer carries.
    quint64 request(QDate date);
    // Reads started since the reader was made (what the tests look at).
    int readsStarted() const;

signals:
    void read(BoardRows rows);

private:
    struct Request {
        quint64 number = 0;
        QDate date;
        QString database;
        QString user;
        QString password;
    };
    struct Statement {
        QString text;
        store::QuerySettings settings;
    };

    void work();
    BoardRows readOnce(store::Connection& connection, store::Query& patients,
                       store::Query& analyses, const Request& request);

    const store::Connection& window;
    const Statement patientStatement;
    const Statement analysisStatement;
    quint64 lastNumber = 0;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::optional<Request> waiting;
    bool stopping = false;
    int started = 0;
    std::thread worker;
};
