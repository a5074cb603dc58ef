#include "room/CallFollower.h"

#include "store/CallsTable.h"
#include "store/ChangeCheck.h"
#include "store/ChangeEvents.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"

namespace room {

namespace {

const char* const missingTable =
    "La table des appels TIRVO_APPELS n'existe pas dans la base : l'écran de la salle ne peut "
    "rien annoncer. Créez-la avec « appel-calllist create-calls <base> ».";

} // namespace

CallFollower::CallFollower(store::Connection& database, QObject* parent)
    : QObject(parent), connection(database), health([this] { return reconnect(); }),
      events(std::make_unique<store::ChangeEvents>(nullptr, store::callsTableTrigger.eventName)) {
    connect(&timer, &QTimer::timeout, this, &CallFollower::tick);
    connect(events.get(), &store::ChangeEvents::changed, this, &CallFollower::read);
    connect(events.get(), &store::ChangeEvents::channelLost, this, &CallFollower::lost);
    // What was missed while offline: read once the health says online (an attempt's own read
    // runs while it still says offline).
    connect(&health, &ConnectionHealth::wentOnline, this, &CallFollower::read);
    connect(&health, &ConnectionHealth::wentOffline, this, [this](const QDateTime& since) {
        events->stop();
        listening = false;
        timer.stop();
        newRows.reset();
        connection.close();
        setState(State::Offline, QStringLiteral("Hors ligne depuis %1, nouvelle tentative…")
                                     .arg(since.time().toString(QStringLiteral("HH:mm:ss"))));
    });
}

CallFollower::~CallFollower() = default;

void CallFollower::start() {
    try {
        connection.open();
        attach();
    } catch (const store::DbError&) {
        // Shown as offline and tried again like a link lost later.
        connection.close();
        lost();
    }
}

bool CallFollower::reconnect() {
    try {
        connection.open();
        attach();
        return true;
    } catch (const store::DbError&) {
        connection.close();
        return false;
    }
}

// On a fresh connection: the clock, the table, the events, and a first read.
void CallFollower::attach() {
    store::Query clock(connection, {QStringLiteral("select current_timestamp as MAINTENANT "
                                                   "from RDB$DATABASE")});
    clock.open();
    clockOffsetMs = QDateTime::currentDateTime().msecsTo(clock.fieldDateTime("MAINTENANT"));
    clock.close();
    timer.start(checkPeriodMs);
    if (!tableReady())
        return;
    listen();
    read();
}

bool CallFollower::tableReady() {
    if (newRows)
        return true;
    if (!store::CallsTable(connection).exists()) {
        setState(State::NoCallsTable, QString::fromUtf8(missingTable));
        return false;
    }
    newRows = std::make_unique<store::Query>(
        connection,
        QStringList{QStringLiteral("select ID_APPEL, MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, "
                                   "NATURE from TIRVO_APPELS"),
                    QStringLiteral("where MOMENT >= :DEPUIS"),
                    QStringLiteral("order by ID_APPEL")});
    setState(State::Online, QString());
    return true;
}

void CallFollower::listen() {
    events->stop();
    listening = false;
    try {
        if (store::callsTableTrigger.installed(connection)) {
            events->listen(connection);
            listening = true;
        }
    } catch (const store::DbError&) {
        // A server whose events cannot reach us: the timer reads instead.
        if (!connection.isOpen())
            throw;
    }
    timer.start(listening ? pingPeriodMs : checkPeriodMs);
}

void CallFollower::tick() {
    if (!health.isOnline())
        return;
    try {
        if (!newRows) {
            // The table may have been created since: follow it from now on.
            if (tableReady()) {
                listen();
                read();
            }
            return;
        }
        if (listening)
            store::ChangeCheck::ping(connection);
        else
            read();
    } catch (const store::DbError&) {
        if (!connection.isOpen())
            lost();
    }
}

void CallFollower::read() {
    if (!newRows || !health.isOnline())
        return;
    std::vector<RoomCall> rows;
    QDateTime now;
    try {
        now = serverNow();
        newRows->bindDateTime(0, selection.readFrom(now.date()));
        newRows->open();
        rows.reserve(size_t(newRows->recordCount()));
        for (newRows->first(); !newRows->eof(); newRows->next()) {
            const std::optional<store::CallKind> kind =
                store::kindFromCode(newRows->fieldText("NATURE"));
            if (!kind)
                continue;
            RoomCall call;
            call.id = newRows->fieldInteger("ID_APPEL");
            call.moment = newRows->fieldDateTime("MOMENT");
            call.desk = newRows->fieldText("POSTE").trimmed();
            call.visitCode = newRows->fieldText("COD_RECH");
            call.ticket = newRows->fieldText("NUM_PAS").trimmed();
            call.analysis = newRows->fieldText("TYPE_PARA").trimmed();
            call.kind = *kind;
            rows.push_back(std::move(call));
        }
        newRows->close();
    } catch (const store::DbError&) {
        if (!connection.isOpen())
            lost();
        else
            // The table went away: look for it again at the next tick.
            newRows.reset();
        return;
    }
    const CallSelection::Taken taken = selection.take(rows, now);
    if (!taken.fresh.empty())
        emit callsRead(taken.fresh, taken.toSpeak);
}

QDateTime CallFollower::serverNow() const {
    return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
}

void CallFollower::lost() {
    health.lost();
}

void CallFollower::setState(State state, const QString& message) {
    current = state;
    emit stateChanged(state, message);
}

} // namespace room
