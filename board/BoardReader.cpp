/*
 * Copies the text and settings of the window's two statements. Each request posts a job to the
 * background attachment. On first use the job builds its own queries on the attachment's
 * connection, then runs both for the date and emits the rows or the error, tagged with the request
 * number. The queries are made on the worker thread and reset there by the release callback,
 * before the connection goes.
 */
#include "board/BoardReader.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"

BoardReader::BoardReader(const store::Connection& windowConnection,
                         const store::Query& patientQuery, const store::Query& analysisQuery)
    : patientStatement{patientQuery.sql(), patientQuery.settings()},
      analysisStatement{analysisQuery.sql(), analysisQuery.settings()},
      attachment(windowConnection, [this] {
          patients.reset();
          analyses.reset();
      }) {
    // Registered so that the read signal can carry BoardRows across threads as a queued argument.
    qRegisterMetaType<BoardRows>();
}

BoardReader::~BoardReader() = default;

quint64 BoardReader::request(QDate date) {
    // The number is taken on the caller's thread before posting. If request 2 is replaced before
    // it runs, the answer that comes back carries 3.
    const quint64 number = ++lastNumber;
    attachment.post([this, number, date](store::Connection& connection) {
        // Emitted on the attachment's thread.
        emit read(readOnce(connection, number, date));
    });
    return number;
}

int BoardReader::readsStarted() const {
    return attachment.jobsStarted();
}

BoardRows BoardReader::readOnce(store::Connection& connection, quint64 number, QDate date) {
    BoardRows rows;
    rows.request = number;
    try {
        if (!patients) {
            patients = std::make_unique<store::Query>(
                connection, QStringList{patientStatement.text}, patientStatement.settings);
            analyses = std::make_unique<store::Query>(
                connection, QStringList{analysisStatement.text}, analysisStatement.settings);
        }
        // Opened inside the try, after the queries exist, so that a failed attachment ends up in
        // rows.error like a failed statement.
        BackgroundAttachment::open(connection);
        patients->close();
        patients->bindDate(0, date);
        patients->open();
        rows.patients = patients->rows();
        auto grouped = std::make_shared<AnalysesByVisit>();
        grouped->load(*analyses, date);
        rows.analyses = std::move(grouped);
        // The rows live on in the board alone.
        patients->close();
        analyses->close();
    } catch (const std::exception& error) {
        rows.error = QString::fromUtf8(error.what());
        // A failure that leaves the connection closed is reported as a lost link; otherwise only
        // the message is set.
        rows.linkLost = !connection.isOpen();
    }
    return rows;
}
