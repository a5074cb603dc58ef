/*
 * Writes this room's side of each call into the calls table, and a row per room in TIRVO_SALLES
 * saying it is alive. The follower hands offered calls to take, which claims each with a
 * conditional update. The queue asks admit before speaking, and its sounding, finished and failed
 * signals then move the row to ANNONCE, ENTENDU or NON_ANNONCE. Every write goes through update,
 * which reports a failure once until a write succeeds again. The sounding set ties each start to
 * its end, so an announcement cut after it began is not marked not announced.
 */
#include "room/RoomAnswers.h"

#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomVoice.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"

namespace room {

RoomAnswers::RoomAnswers(store::Connection& database, CallFollower& callFollower,
                         AnnouncementQueue& announcements, const RoomVoice& roomVoice,
                         Setup roomSetup, QObject* parent)
    : QObject(parent), connection(database), follower(callFollower), queue(announcements),
      voice(roomVoice), setup(std::move(roomSetup)) {
    // The follower's offered calls are claimed here; take returns only those whose update changed
    // a row.
    follower.setTake([this](const std::vector<RoomCall>& calls) { return take(calls); });
    // Before a call is spoken, the queue gets admit's answer; a false comes after the row was
    // marked not announced, or when the claim was lost.
    queue.setAdmit([this](const RoomCall& call) { return admit(call); });
    connect(&follower, &CallFollower::callsTooLate, this,
            [this](const std::vector<RoomCall>& late) {
                for (const RoomCall& call : late)
                    notAnnounced(call, QStringLiteral("trop tard"));
            });
    // A heartbeat goes out on connection, whenever the queue goes idle, and every heartbeatMs, so
    // the waiting count written stays current.
    connect(&follower, &CallFollower::connected, this, &RoomAnswers::beat);
    connect(&queue, &AnnouncementQueue::sounding, this, &RoomAnswers::started);
    connect(&queue, &AnnouncementQueue::finished, this, &RoomAnswers::heard);
    connect(&queue, &AnnouncementQueue::failed, this, &RoomAnswers::failed);
    connect(&queue, &AnnouncementQueue::idle, this, &RoomAnswers::beat);
    connect(&heartbeat, &QTimer::timeout, this, &RoomAnswers::beat);
    heartbeat.start(heartbeatMs);
}

RoomAnswers::~RoomAnswers() = default;

// -1 covers both a closed connection, which emits nothing, and a DbError. After three failed
// writes in a row only the first emits problem; the next success clears failing.
int RoomAnswers::update(const QStringList& lines, const std::function<void(store::Query&)>& bind) {
    if (!connection.isOpen())
        return -1;
    try {
        // Prepared for each use and released: a statement kept prepared would hold the table,
        // and `drop-calls` would wait for the room.
        store::Query query(connection, lines);
        bind(query);
        const int changed = query.execute();
        failing = false;
        return changed;
    } catch (const store::DbError& error) {
        if (!failing)
            emit problem(QStringLiteral("La réponse de la salle n'a pas pu être écrite : %1")
                             .arg(QString::fromUtf8(error.what())));
        failing = true;
        return -1;
    }
}

std::vector<RoomCall> RoomAnswers::take(const std::vector<RoomCall>& calls) {
    std::vector<RoomCall> taken;
    // With 3 calls waiting and one playing, ahead starts at 4: the first call taken is written
    // AVANT = 4, the next 5.
    int ahead = int(queue.waiting()) + (queue.busy() ? 1 : 0);
    for (const RoomCall& call : calls) {
        // Unanswered, or this room's own call that a crash cut (the follower offers those only
        // at its first read).
        const int changed = update(
            {QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'EN_FILE', NOM_SALLE = :NOM, "
                            "AVANT = :AVANT"),
             QStringLiteral("where ID_APPEL = :ID and (ETAT_SALLE is null or (NOM_SALLE = :MIENNE "
                            "and ETAT_SALLE in ('EN_FILE', 'DEBUT', 'ANNONCE')))")},
            [&](store::Query& query) {
                // Binds are positional, in placeholder order :NOM, :AVANT, :ID, :MIENNE, so the
                // room's name is bound twice.
                query.bindText(0, setup.name);
                query.bindInteger(1, ahead);
                query.bindInteger(2, call.id);
                query.bindText(3, setup.name);
            });
        // 0 means another room claimed the row first or it is in a later state, and -1 a failed
        // write; either way the call is not taken and ahead does not grow.
        if (changed > 0) {
            taken.push_back(call);
            ++ahead;
        }
    }
    return taken;
}

bool RoomAnswers::admit(const RoomCall& call) {
    // Age is measured against follower.serverNow(); with maxDelayMs 60000, a call whose moment is
    // 61 s before it is refused.
    if (call.moment.msecsTo(follower.serverNow()) > setup.maxDelayMs) {
        notAnnounced(call, QStringLiteral("trop tard"));
        return false;
    }
    // No clips means the ticket is no number or one the voice cannot say.
    if (voice.clipNames(call).isEmpty()) {
        notAnnounced(call,
                     QStringLiteral("la salle ne sait pas dire le numéro « %1 »").arg(call.ticket));
        return false;
    }
    // Its desk gave it up meanwhile (or the table was made again): not spoken.
    return update({QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'DEBUT'"),
                   QStringLiteral("where ID_APPEL = :ID and NOM_SALLE = :NOM and ETAT_SALLE = "
                                  "'EN_FILE'")},
                  [&](store::Query& query) {
                      query.bindInteger(0, call.id);
                      query.bindText(1, setup.name);
                  }) > 0;
}

void RoomAnswers::notAnnounced(const RoomCall& call, const QString& reason) {
    // Only a row still unanswered, or this room's own one not yet sounding, becomes NON_ANNONCE; a
    // row another room took, or one already ANNONCE, is left unchanged.
    update({QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'NON_ANNONCE', MOTIF_SALLE = "
                           ":MOTIF, NOM_SALLE = :NOM, MOMENT_SALLE = current_timestamp"),
            QStringLiteral("where ID_APPEL = :ID and (ETAT_SALLE is null or (NOM_SALLE = :MIENNE "
                           "and ETAT_SALLE in ('EN_FILE', 'DEBUT')))")},
           [&](store::Query& query) {
               // The reason is cut to its first 250 characters.
               query.bindText(0, reason.left(250));
               query.bindText(1, setup.name);
               query.bindInteger(2, call.id);
               query.bindText(3, setup.name);
           });
}

void RoomAnswers::started(const RoomCall& call) {
    // The id is recorded before the write, so heard and failed still know the sound began even
    // when the ANNONCE write fails.
    sounding.insert(call.id);
    update({QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'ANNONCE', MOMENT_SALLE = "
                           "current_timestamp"),
            QStringLiteral("where ID_APPEL = :ID and NOM_SALLE = :NOM and ETAT_SALLE = 'DEBUT'")},
           [&](store::Query& query) {
               query.bindInteger(0, call.id);
               query.bindText(1, setup.name);
           });
}

void RoomAnswers::heard(const RoomCall& call) {
    // A finish for a call never started writes nothing; removing the id also stops a second finish
    // from writing again.
    if (!sounding.remove(call.id))
        return;
    update({QStringLiteral("update TIRVO_APPELS set ETAT_SALLE = 'ENTENDU'"),
            QStringLiteral("where ID_APPEL = :ID and NOM_SALLE = :NOM and ETAT_SALLE = "
                           "'ANNONCE'")},
           [&](store::Query& query) {
               query.bindInteger(0, call.id);
               query.bindText(1, setup.name);
           });
}

void RoomAnswers::failed(const RoomCall& call, const QString& reason) {
    // Cut after its start, it was heard in part: its desk keeps it served.
    if (sounding.remove(call.id))
        return;
    // Failed before any sound: the row is answered with the queue's reason.
    notAnnounced(call, reason);
}

void RoomAnswers::beat() {
    update({QStringLiteral("update or insert into TIRVO_SALLES (NOM, VU, ATTENTE)"),
            QStringLiteral("values (:NOM, current_timestamp, :ATTENTE) matching (NOM)")},
           [&](store::Query& query) {
               query.bindText(0, setup.name);
               // Counted as in take: calls waiting, plus one while the queue is busy.
               query.bindInteger(1, qint64(queue.waiting()) + (queue.busy() ? 1 : 0));
           });
}

void RoomAnswers::stop() {
    // Stopped first, so no heartbeat writes VU again after the clear at the end.
    heartbeat.stop();
    // Each call takeWaiting returns is answered with the stopping reason.
    for (const RoomCall& call : queue.takeWaiting())
        notAnnounced(call, QStringLiteral("l'écran de la salle s'arrête"));
    // The announcement under way is heard to its end before the program ends: a restart must not
    // take it for one a crash cut.
    for (const qint64 id : QSet<qint64>(sounding)) {
        // Only the id is set: heard and its update use nothing else of the call.
        RoomCall call;
        call.id = id;
        heard(call);
    }
    // VU is cleared rather than the row deleted, so the room reads as no longer alive.
    update({QStringLiteral("update TIRVO_SALLES set VU = null where NOM = :NOM")},
           [&](store::Query& query) { query.bindText(0, setup.name); });
}

} // namespace room
