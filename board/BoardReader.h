#pragma once

#include "board/AnalysesByVisit.h"
#include "board/BackgroundAttachment.h"
#include "store/QuerySettings.h"
#include "store/Rows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

namespace store {
class Connection;
class Query;
} // namespace store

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

// Runs a board's two statements on a background attachment (the window's connection keeps the
// claims and the updates), so that the window thread goes on drawing and taking clicks meanwhile.
// A request made while one runs replaces the one still waiting. The rows come back through `read`,
// queued to the window thread.
class BoardReader : public QObject {
    Q_OBJECT
public:
    // The statements are the window's own (their text and settings), run on the reader's
    // attachment; the database and password are the window connection's at each request.
    BoardReader(const store::Connection& window, const store::Query& patientQuery,
                const store::Query& analysisQuery);
    // Waits for the read that runs, if any, and detaches.
    ~BoardReader() override;

    // Asks for the rows of a date; returns the request's number, which its answer carries.
    quint64 request(QDate date);
    // Reads started since the reader was made (what the tests look at).
    int readsStarted() const;

signals:
    void read(BoardRows rows);

private:
    struct Statement {
        QString text;
        store::QuerySettings settings;
    };

    BoardRows readOnce(store::Connection& connection, quint64 number, QDate date);

    const Statement patientStatement;
    const Statement analysisStatement;
    quint64 lastNumber = 0;
    // Made on the reader's thread at its first read, released there.
    std::unique_ptr<store::Query> patients;
    std::unique_ptr<store::Query> analyses;
    // Last, so that it stops before the rest goes.
    BackgroundAttachment attachment;
};
