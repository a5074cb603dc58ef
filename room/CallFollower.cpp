/*
 * Keeps the room's view of the calls table current over a database connection that can drop.
 * start, or a successful reconnect, runs attach. attach measures the server's clock offset, checks
 * the table, prepares the query, and then either listens for the trigger's event or falls back to
 * timer reads. read pulls rows from the selection's window and passes them through CallSelection
 * and the optional take function before emitting them. A database error on a closed connection
 * goes to ConnectionHealth, whose offline and online signals tear everything down and read again.
 */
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

const char* const oldTable =
    "La table des appels TIRVO_APPELS est d'une version précédente : l'écran de la salle ne peut "
    "pas dire aux postes ce qu'il a annoncé. Mettez-la à jour avec « appel-calllist create-calls "
    "<base> » (les appels sont conservés).";

// What a failed connection means, in French, before the server's own words.
QString inFrench(const QString& error) {
    const struct {
        const char* said;
        const char* meaning;
    } known[] = {
        {"user name and password are not defined", "compte ou mot de passe refusé"},
        {"Unable to complete network request", "serveur injoignable"},
        {"I/O error", "base de données introuvable"},
        {"is not a valid database", "base de données introuvable"},
    };
    // The server's text is matched by substring against the fixed list, and the first match wins.
    // For example, an error containing "I/O error" becomes "Raison : base de données introuvable.
    // " followed by the original text. With no match, the text is returned unchanged.
    for (const auto& reason : known)
        if (error.contains(QLatin1String(reason.said)))
            return QStringLiteral("Raison : %1. %2").arg(QString::fromUtf8(reason.meaning), error);
    return error;
}

} // namespace

// ConnectionHealth is given reconnect as its retry attempt. The events object is created without a
// parent and is owned through the unique_ptr.
CallFollower::CallFollower(store::Connection& database, QObject* parent, CallSelection::Rules rules)
    : QObject(parent), connection(database), health([this] { return reconnect(); }),
      events(std::make_unique<store::ChangeEvents>(nullptr, store::callsTableTrigger.eventName)),
      selection(std::move(rules)) {
    connect(&timer, &QTimer::timeout, this, &CallFollower::tick);
    connect(events.get(), &store::ChangeEvents::changed, this, &CallFollower::read);
    connect(events.get(), &store::ChangeEvents::channelLost, this, &CallFollower::lost);
    // What was missed while offline: read once the health says online (an attempt's own read
    // runs while it still says offline).
    connect(&health, &ConnectionHealth::wentOnline, this, &CallFollower::read);
    // Going offline stops the events and the timer and drops the prepared query, so tableReady
    // builds it again on the next connection. Only then is the connection closed and the message
    // shown.
    connect(&health, &ConnectionHealth::wentOffline, this, [this] {
        events->stop();
        listening = false;
        timer.stop();
        newRows.reset();
        connection.close();
        showOffline();
    });
}

void CallFollower::showOffline() {
    // The time shown is when the health went offline; the last failure's reason, if any, is
    // appended in French.
    QString message = QStringLiteral("Hors ligne depuis %1, nouvelle tentative…")
                          .arg(health.offlineSince().time().toString(QStringLiteral("HH:mm:ss")));
    if (!reason.isEmpty())
        message += u' ' + inFrench(reason);
    setState(State::Offline, message);
}

CallFollower::~CallFollower() = default;

void CallFollower::start() {
    try {
        connection.open();
        attach();
    } catch (const store::DbError& error) {
        // Shown as offline and tried again like a link lost later.
        reason = QString::fromUtf8(error.what());
        // The reason recorded above is what showOffline appends once lost reports the link down.
        connection.close();
        lost();
    }
}

bool CallFollower::reconnect() {
    try {
        connection.open();
        attach();
        return true;
    } catch (const store::DbError& error) {
        connection.close();
        // A new reason (a password changed meanwhile) is shown at once.
        const QString now = QString::fromUtf8(error.what());
        if (now != reason) {
            reason = now;
            showOffline();
        }
        return false;
    }
}

// On a fresh connection: the clock, the table, the events, and a first read.
void CallFollower::attach() {
    store::Query clock(connection, {QStringLiteral("select current_timestamp as MAINTENANT "
                                                   "from RDB$DATABASE")});
    clock.open();
    // The offset is server time minus local time: if the server reads 10:00:02.500 while the local
    // clock reads 10:00:00.000, the offset is 2500 ms, and serverNow adds it to every later local
    // reading.
    clockOffsetMs = QDateTime::currentDateTime().msecsTo(clock.fieldDateTime("MAINTENANT"));
    clock.close();
    reason.clear();
    emit connected();
    // The timer starts at the check period even when the table is missing, so that tick keeps
    // looking for it.
    timer.start(checkPeriodMs);
    if (!tableReady())
        return;
    listen();
    read();
}

bool CallFollower::tableReady() {
    // A prepared query means the table was already checked on this connection. It is reset on
    // going offline, or when a read fails on an open connection.
    if (newRows)
        return true;
    store::CallsTable table(connection);
    if (!table.exists()) {
        setState(State::NoCallsTable, QString::fromUtf8(missingTable));
        return false;
    }
    if (!table.hasRoomColumns()) {
        setState(State::NoCallsTable, QString::fromUtf8(oldTable));
        return false;
    }
    // The query's one parameter, DEPUIS, is bound by position 0 in read.
    newRows = std::make_unique<store::Query>(
        connection,
        QStringList{QStringLiteral("select ID_APPEL, MOMENT, POSTE, COD_RECH, NUM_PAS, TYPE_PARA, "
                                   "NATURE, VOIX, SALLE, ETAT_SALLE, NOM_SALLE from TIRVO_APPELS"),
                    QStringLiteral("where MOMENT >= :DEPUIS"),
                    QStringLiteral("order by ID_APPEL")});
    setState(State::Online, QString());
    return true;
}

void CallFollower::listen() {
    // Events are stopped and the flag cleared first, so listening ends up true only when the
    // trigger is installed and registration succeeded.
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
    // With events, the timer only pings the connection every 5000 ms instead of reading every 3000
    // ms.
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
        // An error on a connection that is still open is left for the next tick.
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
        // Binds the window's start. On the first read, it is the start of the server's current
        // day; after that, it is ten minutes before the last read's server time.
        newRows->bindDateTime(0, selection.readFrom(now.date()));
        newRows->open();
        rows.reserve(size_t(newRows->recordCount()));
        for (newRows->first(); !newRows->eof(); newRows->next()) {
            const std::optional<store::CallKind> kind =
                store::kindFromCode(newRows->fieldText("NATURE"));
            // Rows whose NATURE code maps to no known kind are skipped, so CallSelection never
            // sees them.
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
            const QString voice = newRows->fieldText("VOIX").trimmed();
            // A trimmed VOIX of POSTE means Desk and SALLE means Room; any other text, blank
            // included, means Unsaid.
            call.voice = voice == QLatin1String("POSTE")   ? store::CallVoice::Desk
                         : voice == QLatin1String("SALLE") ? store::CallVoice::Room
                                                           : store::CallVoice::Unsaid;
            call.room = newRows->fieldText("SALLE").trimmed();
            call.state = store::roomStateFromCode(newRows->fieldText("ETAT_SALLE"));
            call.answeredBy = newRows->fieldText("NOM_SALLE").trimmed();
            rows.push_back(std::move(call));
        }
        newRows->close();
        // Not kept prepared: it would hold the table, and `drop-calls` would wait for the room.
        newRows->releaseStatement();
    } catch (const store::DbError&) {
        // A closed connection is a lost link. On an open one, dropping the query makes tick run
        // tableReady again.
        if (!connection.isOpen())
            lost();
        else
            // The table went away: look for it again at the next tick.
            newRows.reset();
        return;
    }
    // take also records the rows as seen and moves the read window on, so rows found again by
    // later reads are not reported twice. The late calls are a subset of the fresh ones.
    const CallSelection::Taken taken = selection.take(rows, now);
    if (!taken.late.empty())
        emit callsTooLate(taken.late);
    if (!taken.fresh.empty())
        emit callsRead(taken.fresh, taking ? taking(taken.toSpeak) : taken.toSpeak);
}

QDateTime CallFollower::serverNow() const {
    // Uses the offset measured at the last attach; it is not measured again between connections.
    return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
}

void CallFollower::lost() {
    health.lost();
}

void CallFollower::setState(State state, const QString& message) {
    // The state is stored before the signal, so slots that call state() see the new value.
    current = state;
    emit stateChanged(state, message);
}

} // namespace room
