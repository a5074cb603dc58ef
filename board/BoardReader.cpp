#include "board/BoardReader.h"

#include "store/Connection.h"
#include "store/DbError.h"

BoardReader::BoardReader(const store::Connection& windowConnection, const store::Query& patients,
                         const store::Query& analyses)
    : window(windowConnection), patientStatement{patients.sql(), patients.settings()},
      analysisStatement{analyses.sql(), analyses.settings()} {
    qRegisterMetaType<BoardRows>();
}

BoardReader::~BoardReader() {
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
}

quint64 BoardReader::request(QDate date) {
    // The thread and its attachment are made at the first build, not for a window that never
    // reaches its database.
    if (!worker.joinable())
        worker = std::thread([this] { work(); });
    const Request next{++lastNumber, date, window.database(), window.user(), window.password()};
    {
        const std::lock_guard<std::mutex> guard(lock);
        waiting = next;
    }
    wake.notify_one();
    return next.number;
}

int BoardReader::readsStarted() const {
    const std::lock_guard<std::mutex> guard(lock);
    return started;
}

void BoardReader::work() {
    // Everything of the attachment is made, used and released on this thread.
    store::Connection connection;
    store::Query patients(connection, {patientStatement.text}, patientStatement.settings);
    store::Query analyses(connection, {analysisStatement.text}, analysisStatement.settings);
    for (;;) {
        Request next;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return stopping || waiting; });
            if (stopping)
                return;
            next = *std::exchange(waiting, std::nullopt);
            ++started;
        }
        emit read(readOnce(connection, patients, analyses, next));
    }
}

BoardRows BoardReader::readOnce(store::Connection& connection, store::Query& patients,
                                store::Query& analyses, const Request& next) {
    BoardRows rows;
    rows.request = next.number;
    try {
        if (connection.database() != next.database || connection.user() != next.user) {
            connection.close();
            connection.setDatabase(next.database);
            connection.setUser(next.user);
        }
        connection.setPassword(next.password);
        // A link that broke is made again here, as the window's is by its own next statement.
        connection.reopenIfLost();
        connection.open();
        patients.close();
        patients.bindDate(0, next.date);
        patients.open();
        rows.patients = patients.rows();
        auto grouped = std::make_shared<AnalysesByVisit>();
        grouped->load(analyses, next.date);
        rows.analyses = std::move(grouped);
        // The rows live on in the board alone.
        patients.close();
        analyses.close();
    } catch (const std::exception& error) {
        rows.error = QString::fromUtf8(error.what());
        rows.linkLost = !connection.isOpen();
    }
    return rows;
}
