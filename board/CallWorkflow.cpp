#include "board/CallWorkflow.h"

#include "announce/Announcer.h"
#include "board/RoomHandoff.h"
#include "board/TileBoard.h"
#include "platform/services/CallJournal.h"
#include "platform/services/InputBlocker.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/CallsTable.h"
#include "store/DbError.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <limits>
#include <stdexcept>

namespace {

// A ticket text that is no number is shown but neither spoken nor served.
struct NotATicketNumber : CallRefused {
    explicit NotATicketNumber(const QString& ticket)
        : CallRefused(QStringLiteral("Ticket « %1 » : ce n'est pas un numéro, il n'est ni "
                                     "annoncé ni marqué servi")
                          .arg(ticket)) {}
};

// Another station claimed the analysis first: this one neither shows nor speaks it.
struct AlreadyCalled : CallRefused {
    AlreadyCalled(const QString& ticket, const QString& analysis)
        : CallRefused(QStringLiteral("Ticket %1, %2 : déjà appelé par un autre poste")
                          .arg(ticket, analysis)) {}
};

QString textOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Counts the running call, recall, validation or un-validation for as long as it runs.
auto running(int& counter) {
    ++counter;
    return qScopeGuard([&counter] { --counter; });
}

} // namespace

CallWorkflow::CallWorkflow(Parts callParts)
    : parts(std::move(callParts)),
      recorder({parts.journal, parts.callsTable, parts.currentStation}) {
    if (!parts.callsTable)
        return;
    RoomHandoff::Parts handoffParts;
    handoffParts.callsTable = parts.callsTable;
    handoffParts.room = [this] { return roomName(); };
    handoffParts.leftToRoom = [this] { return roomSpeaks(); };
    handoffParts.answered = [this](const RoomHandoff::Waiting& call, bool started,
                                   const QString& reason) {
        roomAnswered(call.keys, call.id, call.ticket, call.analysis, call.claimTransaction, started,
                     reason);
    };
    handoffParts.show = parts.roomState;
    handoff = std::make_unique<RoomHandoff>(handoffParts);
}

CallWorkflow::~CallWorkflow() = default;

QString CallWorkflow::roomName() const {
    return parts.room ? parts.room() : QString();
}

bool CallWorkflow::waitingForRoom() const {
    return handoff && handoff->waiting();
}

void CallWorkflow::setDisplay(TicketDisplay shownOn) {
    display = std::move(shownOn);
}

std::optional<int> CallWorkflow::ticketNumber(const QString& text) {
    return announce::ticketNumber(text);
}

void CallWorkflow::showOnDisplay(const QString& ticket, const QString& analysis) {
    // The number must be on the screen before the sound starts.
    display.show(ticket, analysis);
    QCoreApplication::processEvents();
}

bool CallWorkflow::roomSpeaks() const {
    return parts.where && parts.where() == AnnounceWhere::Room;
}

QString CallWorkflow::whyTheRoomCannotHear() {
    if (!parts.callsTable)
        return QStringLiteral("Ce poste n'écrit pas la table des appels : l'écran de la salle "
                              "n'entendrait pas ses appels.");
    if (parts.reconnectNow)
        parts.reconnectNow();
    try {
        if (parts.callsTable->exists())
            return QString();
    } catch (const std::exception& error) {
        return QStringLiteral("La base de données n'a pas répondu, la table des appels "
                              "TIRVO_APPELS n'a pas pu être vérifiée. %1")
            .arg(textOf(error));
    }
    return QStringLiteral("La table des appels TIRVO_APPELS n'existe pas : l'écran de la salle "
                          "n'entendrait pas les appels de ce poste. Créez-la "
                          "(appel-calllist create-calls) ou choisissez « Voix : ce poste » dans "
                          "Réglages.");
}

QString CallWorkflow::whyNoRoomListens() {
    const QString upgrade = QStringLiteral(
        "La table des appels TIRVO_APPELS est d'une version précédente : l'écran de la salle ne "
        "peut pas dire ce qu'il a annoncé. Mettez-la à jour (appel-calllist create-calls).");
    if (!parts.callsTable->hasRoomColumns())
        return upgrade;
    store::RoomPresence presence;
    try {
        presence = handoff->presence();
    } catch (const std::exception& error) {
        return QStringLiteral("La base de données n'a pas répondu, la présence de l'écran de la "
                              "salle n'a pas pu être vérifiée. %1")
            .arg(textOf(error));
    }
    if (!presence.tableThere)
        return upgrade;
    if (presence.alive)
        return QString();
    const QString room = roomName();
    if (room.isEmpty())
        return QStringLiteral("Aucun écran de salle (appel-salle) n'est en ligne : personne "
                              "n'entendrait l'appel.");
    return QStringLiteral("L'écran de salle « %1 » n'est pas en ligne : personne n'entendrait "
                          "l'appel.")
        .arg(room);
}

qint64 CallWorkflow::handToRoom(const QString& ticket, const AnalysisTileKeys& keys) {
    const std::optional<int> number = ticketNumber(ticket);
    if (!number)
        throw NotATicketNumber(ticket);
    // The room says it as this station would: a number its clips cannot say is refused here.
    announce::clipNames(*number);
    const QString why = whyTheRoomCannotHear();
    if (!why.isEmpty())
        throw CallRefused(why);
    const std::optional<qint64> id =
        recorder.recordForRoom(store::CallKind::Call, keys, ticket, roomName());
    if (!id)
        throw CallRefused(QStringLiteral("L'écran de la salle n'en a rien su : la table des "
                                         "appels TIRVO_APPELS n'a pas pu être écrite."));
    return *id;
}

void CallWorkflow::roomAnswered(const AnalysisTileKeys& keys, qint64 id, const QString& ticket,
                                const QString& analysis, qint64 claimTransaction, bool started,
                                const QString& reason) {
    const auto before = beforeRoomCall.find(id);
    if (started) {
        if (before != beforeRoomCall.end())
            beforeRoomCall.erase(before);
        markServed(keys, ticket, analysis, true);
        recorder.note(CallJournal::Event::Call, ticket, analysis,
                      QStringLiteral("servi (annoncé en salle)"));
        if (parts.message)
            parts.message(QStringLiteral("Ticket %1, %2 : annoncé en salle").arg(ticket, analysis));
        return;
    }
    // Not heard: not called. The recall and "Valider Patient" go back to the call before, unless
    // another call came since.
    if (before != beforeRoomCall.end()) {
        if (calls.lastCall && calls.lastCall->visit == keys.visit &&
            calls.lastCall->analysisType == keys.analysisType)
            calls = before->second;
        beforeRoomCall.erase(before);
    }
    QString text;
    try {
        releaseClaim(keys, claimTransaction, ticket, analysis, reason);
    } catch (const std::exception& error) {
        text = textOf(error);
    }
    // The analysis waits again: the board shows it.
    if (!busy() && !parts.board->isBuilding())
        parts.board->rebuildKeepingView();
    if (parts.notice)
        parts.notice(text);
}

void CallWorkflow::speak(const QString& ticket, bool inRoom, store::CallKind kind,
                         const AnalysisTileKeys& keys) {
    const std::optional<int> number = ticketNumber(ticket);
    if (!number)
        throw NotATicketNumber(ticket);
    if (!inRoom) {
        parts.announcer->announce(*number);
        return;
    }
    // The room says it as this station would: a number its clips cannot say is refused here.
    announce::clipNames(*number);
    const QString why = whyTheRoomCannotHear();
    if (!why.isEmpty())
        throw CallRefused(why);
    if (!recorder.record(kind, keys, ticket, store::CallVoice::Room, roomName()))
        throw CallRefused(QStringLiteral("L'écran de la salle n'en a rien su : la table des "
                                         "appels TIRVO_APPELS n'a pas pu être écrite."));
}

void CallWorkflow::markServed(const AnalysisTileKeys& keys, const QString& ticket,
                              const QString& analysis, bool claimed) {
    parts.markServed->bindText(0, keys.visit);
    parts.markServed->bindText(1, keys.analysisType);
    try {
        parts.markServed->execute();
    } catch (const store::DbError& error) {
        // The claim already marked the analysis: it stays served whatever this update met.
        if (claimed)
            return;
        recorder.note(CallJournal::Event::FailedUpdate, ticket, analysis,
                      QStringLiteral("NON marqué servi : ") + QString::fromUtf8(error.what()));
        // The number was shown and spoken: say plainly that it was not marked as served.
        throw CallRefused(
            QStringLiteral("Ticket %1, %2 : NON marqué servi (Valider Patient "
                           "pour réessayer). %3")
                .arg(ticket, keys.analysisType.toString(), QString::fromUtf8(error.what())));
    }
}

CallWorkflow::Claim CallWorkflow::claim(const AnalysisTileKeys& keys, const QString& ticket,
                                        const QString& analysis) {
    if (!parts.claim)
        return Claim::Made;
    // Offline, the station waits no longer for its next attempt: the call needs the database.
    if (parts.reconnectNow)
        parts.reconnectNow();
    parts.claim->bindText(0, keys.visit);
    parts.claim->bindText(1, keys.analysisType);
    for (int attempt = 1;; ++attempt) {
        try {
            return parts.claim->execute() > 0 ? Claim::Made : Claim::AlreadyCalled;
        } catch (const store::DbError& error) {
            // Another writer changed the row and committed while this claim waited for it: a new
            // transaction sees whether it was served (no row) or is still waiting.
            if (error.cause == store::DbError::Cause::Conflict && attempt == 1)
                continue;
            // Still held (a registration program editing it, a station that does not commit):
            // nobody called it yet.
            if (error.cause != store::DbError::Cause::Other)
                return Claim::RowBeingChanged;
            const QString why = textOf(error);
            recorder.note(CallJournal::Event::Call, ticket, analysis,
                          QStringLiteral("non appelé : ") + why);
            throw CallRefused(QStringLiteral("Ticket %1, %2 : patient NON appelé, la base de "
                                             "données n'a pas répondu. %3")
                                  .arg(ticket, analysis, why));
        }
    }
}

void CallWorkflow::releaseClaim(const AnalysisTileKeys& keys, qint64 claimTransaction,
                                const QString& ticket, const QString& analysis,
                                const QString& reason) {
    if (parts.release) {
        parts.release->bindText(0, keys.visit);
        parts.release->bindText(1, keys.analysisType);
        parts.release->bindInteger(2, claimTransaction);
        try {
            parts.release->execute();
        } catch (const store::DbError& error) {
            recorder.note(CallJournal::Event::FailedUpdate, ticket, analysis,
                          QStringLiteral("NON libéré : %1 ; %2").arg(reason, textOf(error)));
            throw CallRefused(QStringLiteral("Ticket %1, %2 : patient NON appelé, et il reste "
                                             "marqué servi (dévalidez-le dans la liste des "
                                             "tirvos). %3 %4")
                                  .arg(ticket, analysis, reason, textOf(error)));
        }
    }
    recorder.note(CallJournal::Event::Call, ticket, analysis, QStringLiteral("libéré : ") + reason);
    throw CallRefused(QStringLiteral("Ticket %1, %2 : patient NON appelé, il attend de nouveau. "
                                     "%3")
                          .arg(ticket, analysis, reason));
}

void CallWorkflow::callAnalysis(Tile* tile) {
    // Clicks queued while the call runs (during the sound, during the rebuild) are dropped.
    InputBlocker blockInput;
    const auto callRunning = running(runningCount);
    if (parts.board->lastVisitAnalysisCount() == 0)
        return;
    // From here on only these copies are used: the rebuild discards the clicked tile.
    const QString ticket = tile->text(tileSlot::ticket);
    const QString visit = tile->text(tileSlot::visitCode);
    const QString analysis = tile->text(tileSlot::analysisType);
    const auto keys = tile->userData().value<AnalysisTileKeys>();
    const std::optional<int> number = ticketNumber(ticket);
    const bool inRoom = roomSpeaks();
    // A ticket that is no number is neither spoken nor served, so it claims nothing either.
    if (number) {
        // A call the room would never hear of, or that no room would take, is not made: nobody
        // would hear it.
        QString why;
        if (inRoom) {
            why = whyTheRoomCannotHear();
            if (why.isEmpty())
                why = whyNoRoomListens();
        }
        if (!why.isEmpty()) {
            recorder.note(CallJournal::Event::Call, ticket, analysis,
                          QStringLiteral("non appelé : ") + why);
            throw CallRefused(QStringLiteral("Ticket %1, %2 : patient NON appelé. %3")
                                  .arg(ticket, analysis, why));
        }
        switch (claim(keys, ticket, analysis)) {
        case Claim::Made:
            break;
        case Claim::AlreadyCalled:
            recorder.note(CallJournal::Event::LostClaim, ticket, analysis,
                          QStringLiteral("déjà appelé par un autre poste"));
            parts.board->rebuildKeepingView();
            throw AlreadyCalled(ticket, analysis);
        case Claim::RowBeingChanged:
            recorder.note(CallJournal::Event::Call, ticket, analysis,
                          QStringLiteral("non appelé : ligne en cours de modification par un autre "
                                         "programme"));
            throw CallRefused(QStringLiteral("Ticket %1, %2 : ligne en cours de modification par "
                                             "un autre programme, patient NON appelé ; rappelez "
                                             "dans un instant")
                                  .arg(ticket, analysis));
        }
        // Written before the voice: a station that dies while it speaks leaves this trace.
        recorder.note(CallJournal::Event::Call, ticket, analysis, QStringLiteral("en cours"));
    }
    const qint64 claimTransaction = parts.claim ? parts.claim->lastTransaction() : 0;
    const CallState before = calls;
    calls.ticket = ticket;
    calls.visit = visit;
    calls.analysis = analysis;
    calls.lastCall = keys;

    if (display.called)
        display.called(ticket, analysis);
    showOnDisplay(ticket, analysis);
    if (!number) {
        recorder.note(CallJournal::Event::Call, ticket, analysis,
                      QStringLiteral("affiché seulement : ce n'est pas un numéro"));
        throw NotATicketNumber(ticket);
    }
    qint64 roomCall = 0;
    try {
        if (inRoom)
            roomCall = handToRoom(ticket, keys);
        else
            speak(ticket, false, store::CallKind::Call, keys);
    } catch (const std::exception& error) {
        // Not heard: not called. The recall and "Valider Patient" stay on the call before.
        calls = before;
        releaseClaim(keys, claimTransaction, ticket, analysis, textOf(error));
    }
    if (inRoom) {
        // The claim stays until a room answers: served once it started the call, given back
        // otherwise (RoomHandoff says how long it waits).
        beforeRoomCall[roomCall] = before;
        handoff->add({roomCall, keys, ticket, analysis, claimTransaction, {}, -1});
    } else {
        markServed(keys, ticket, analysis, parts.claim != nullptr);
        recorder.done(store::CallKind::Call, keys, ticket, analysis, QStringLiteral("servi"), false,
                      store::CallVoice::Desk);
    }
    parts.board->rebuild();
    parts.board->selectRememberedPatient();
}

void CallWorkflow::recall() {
    InputBlocker blockInput;
    const auto recallRunning = running(runningCount);
    // Nothing is done then, but the receptionist pressed a button: they are told why.
    if (parts.board->lastVisitAnalysisCount() == 0)
        throw CallRefused(QStringLiteral("Rappel : aucun patient en attente sur la liste, rien "
                                         "n'est rappelé."));
    const bool inRoom = roomSpeaks();
    // The room shows and says the recall whether this desk's display is open or not.
    if (!calls.displayOpen && !inRoom)
        throw CallRefused(QStringLiteral("Rappel : l'écran des patients est fermé, rien n'est "
                                         "rappelé. Ouvrez-le avec « 2eme Ecran »."));
    // Before any call the room has nothing to say again (this station would say ticket 0).
    if (inRoom && !calls.lastCall)
        throw CallRefused(QStringLiteral("Rappel : ce poste n'a encore appelé personne."));
    showOnDisplay(calls.ticket, calls.analysis);
    try {
        speak(calls.ticket, inRoom, store::CallKind::Recall,
              calls.lastCall.value_or(AnalysisTileKeys()));
    } catch (const std::exception& error) {
        recorder.note(CallJournal::Event::Recall, calls.ticket, calls.analysis,
                      QStringLiteral("non entendu : ") + textOf(error));
        throw CallRefused(QStringLiteral("Rappel du ticket %1, %2 : NON entendu. %3")
                              .arg(calls.ticket, calls.analysis, textOf(error)));
    }
    if (calls.lastCall)
        recorder.done(store::CallKind::Recall, *calls.lastCall, calls.ticket, calls.analysis,
                      QStringLiteral("rappelé"), inRoom, store::CallVoice::Desk);
    else
        recorder.note(CallJournal::Event::Recall, calls.ticket, calls.analysis,
                      QStringLiteral("rappelé"));
}

void CallWorkflow::validateLastCall() {
    if (!calls.displayOpen) {
        parts.informationBox(QStringLiteral("La fenêtre d'tirvo du Patients doit être ouverte"));
        return;
    }
    // Before any call the state holds placeholders that name no analysis.
    if (!calls.lastCall)
        return;
    InputBlocker blockInput;
    const auto validationRunning = running(runningCount);
    if (parts.reconnectNow)
        parts.reconnectNow();
    markServed(*calls.lastCall, calls.ticket, calls.analysis, false);
    recorder.note(CallJournal::Event::Validation, calls.ticket, calls.analysis,
                  QStringLiteral("servi"));
    parts.board->rebuild();
}

void CallWorkflow::unvalidate(const std::optional<AnalysisTileKeys>& selected,
                              const QString& ticket, TileBoard& reviewBoard) {
    // Both boards let the message loop run while they are rebuilt; clicks and keys that arrive
    // meanwhile would start this or another handler inside this one.
    InputBlocker blockInput;
    const auto unvalidationRunning = running(runningCount);
    // Before any analysis was clicked nothing names a row: nothing is sent, but both boards are
    // rebuilt as after an un-validation, so the button still answers.
    if (selected && parts.markWaiting) {
        parts.markWaiting->bindText(0, selected->visit);
        parts.markWaiting->bindText(1, selected->analysisType);
        parts.markWaiting->execute();
        recorder.done(store::CallKind::Unvalidation, *selected, ticket,
                      selected->analysisType.toString(), QStringLiteral("remis en attente"), false,
                      store::CallVoice::Unsaid);
        if (display.withdrawn)
            display.withdrawn(ticket, selected->analysisType.toString());
    }
    // The rebuild runs both queries afresh; refreshing them first would only run them twice.
    reviewBoard.rebuild();
    parts.board->rebuild();
}

void CallWorkflow::openDisplay() {
    display.open();
    calls.displayOpen = true;
}

void CallWorkflow::displayClosed() {
    calls.displayOpen = false;
}
