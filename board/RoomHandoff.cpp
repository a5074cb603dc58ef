/*
 * Follows each call handed to a waiting room until it is settled. `add` stamps the call and starts
 * a 100 ms poll. Each poll runs `settle` on every call, which reads the room's answer and reports
 * it through `parts.answered`, or abandons a call past its limits; the poll stops once no call is
 * left. A second timer refreshes room presence only while the desk leaves its calls to a room, and
 * the cached result feeds `roomAlive` and the status text that `showState` builds.
 */
#include "board/RoomHandoff.h"

#include "store/CallsTable.h"
#include "store/DbError.h"

RoomHandoff::RoomHandoff(Parts handoffParts, QObject* parent)
    : QObject(parent), parts(std::move(handoffParts)) {
    connect(&polling, &QTimer::timeout, this, &RoomHandoff::poll);
    connect(&presenceCheck, &QTimer::timeout, this, [this] {
        if (parts.leftToRoom && parts.leftToRoom()) {
            try {
                presence();
            } catch (const std::exception&) {
                // Offline: the station's own indicator says so.
            }
        } else if (presenceKnown) {
            // No longer left to a room: presence is forgotten once, so the status stops showing
            // the room.
            presenceKnown = false;
            showState();
        }
    });
    presenceCheck.start(presenceMs);
}

store::RoomPresence RoomHandoff::presence() {
    try {
        lastPresence = parts.callsTable->roomPresence(parts.room ? parts.room() : QString());
        presenceKnown = true;
    } catch (const std::exception&) {
        // The status is refreshed before rethrowing, so it no longer shows a stale presence.
        presenceKnown = false;
        showState();
        throw;
    }
    showState();
    return lastPresence;
}

void RoomHandoff::add(Waiting call) {
    call.since.start();
    calls.push_back(std::move(call));
    showState();
    // The poll stops itself when the list empties, so a new call starts it again.
    if (!polling.isActive())
        polling.start(pollMs);
}

bool RoomHandoff::settle(Waiting& call) {
    store::RoomAnswer answer;
    try {
        answer = parts.callsTable->roomAnswer(call.id);
    } catch (const store::DbError&) {
        // Asked again at the next turn; the claim stays meanwhile.
        return false;
    }
    using store::RoomState;
    switch (answer.state) {
    case RoomState::Announced:
    case RoomState::Heard:
        parts.answered(call, true, QString());
        return true;
    case RoomState::NotAnnounced:
        parts.answered(
            call, false,
            QStringLiteral("L'écran de la salle ne l'a pas annoncé : %1.").arg(answer.reason));
        return true;
    case RoomState::Abandoned:
        parts.answered(call, false, QStringLiteral("L'appel a été abandonné."));
        return true;
    case RoomState::Unanswered:
    case RoomState::Queued:
    case RoomState::Starting:
        break;
    }
    call.ahead = answer.ahead;
    QString why;
    const qint64 waited = call.since.elapsed();
    // Example: Unanswered at 9000 ms exceeds 8000 and is given up; Queued at 9000 ms is given up
    // only if the last presence check found the room not alive.
    if (answer.state == RoomState::Unanswered && waited > pickupMs)
        why = QStringLiteral("Aucun écran de salle ne l'a pris en %1 s.").arg(pickupMs / 1000);
    else if (answer.state != RoomState::Unanswered && waited > queuedMs)
        why =
            QStringLiteral("L'écran de la salle ne l'a pas commencé en %1 s.").arg(queuedMs / 1000);
    else if (answer.state != RoomState::Unanswered && waited > pickupMs && !roomAlive())
        why = QStringLiteral("L'écran de la salle ne répond plus.");
    if (why.isEmpty())
        return false;
    try {
        // A room that started it at this very moment wins: its answer is read next time.
        if (!parts.callsTable->abandon(call.id))
            return false;
    } catch (const store::DbError&) {
        return false;
    }
    // Reported only once the abandon went through.
    parts.answered(call, false, why);
    return true;
}

bool RoomHandoff::roomAlive() const {
    // As the last look (every presenceMs) found it; not known: waiting goes on.
    return !presenceKnown || lastPresence.alive;
}

void RoomHandoff::poll() {
    if (settling)
        return;
    settling = true;
    std::vector<Waiting> open;
    // Swapped out so that calls added from `answered` callbacks land in the fresh vector and are
    // kept.
    open.swap(calls);
    std::vector<Waiting> still;
    for (Waiting& call : open)
        if (!settle(call))
            still.push_back(std::move(call));
    // Calls added while the answers ran come after.
    for (Waiting& call : calls)
        still.push_back(std::move(call));
    calls.swap(still);
    settling = false;
    if (calls.empty())
        polling.stop();
    showState();
}

void RoomHandoff::showState() {
    if (!parts.show)
        return;
    QString text;
    if (!calls.empty()) {
        const Waiting& first = calls.front();
        text = QStringLiteral("Salle : ticket %1 en attente de la salle").arg(first.ticket);
        // `ahead` stays -1 until an answer gives it, so no count shows before then.
        if (first.ahead > 0)
            text += QStringLiteral(" (%1 avant lui)").arg(first.ahead);
        if (calls.size() > 1)
            text += QStringLiteral(", et %1 autre(s)").arg(calls.size() - 1);
    } else if (presenceKnown) {
        text = lastPresence.alive ? QStringLiteral("Salle : en ligne")
                                  : QStringLiteral("Salle : hors ligne");
    }
    parts.show(text);
}
