#include "board/CallWorkflow.h"

#include "announce/Announcer.h"
#include "platform/services/CallJournal.h"
#include "platform/services/InputBlocker.h"
#include "platform/widgets/TileControl.h"
#include "store/DbError.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <limits>
#include <stdexcept>

namespace {

// A ticket text that is no number is shown but neither spoken nor served.
struct NotATicketNumber : std::runtime_error {
    explicit NotATicketNumber(const QString& ticket)
        : std::runtime_error(QStringLiteral("Ticket « %1 » : ce n'est pas un numéro, il n'est ni "
                                            "annoncé ni marqué servi")
                                 .arg(ticket)
                                 .toStdString()) {}
};

// Another station claimed the analysis first: this one neither shows nor speaks it.
struct AlreadyCalled : std::runtime_error {
    AlreadyCalled(const QString& ticket, const QString& analysis)
        : std::runtime_error(QStringLiteral("Ticket %1, %2 : déjà appelé par un autre poste")
                                 .arg(ticket, analysis)
                                 .toStdString()) {}
};

// Counts the running call, recall or validation for as long as it runs.
struct Running {
    explicit Running(int& counter) : count(counter) { ++count; }
    ~Running() { --count; }
    int& count;
};

} // namespace

CallWorkflow::CallWorkflow(Parts callParts) : parts(std::move(callParts)) {}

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

void CallWorkflow::speak(const QString& ticket) {
    const std::optional<int> number = ticketNumber(ticket);
    if (!number)
        throw NotATicketNumber(ticket);
    parts.announcer->announce(*number);
}

void CallWorkflow::note(CallJournal::Event event, const QString& ticket, const QString& analysis,
                        const QString& result) {
    if (parts.journal)
        parts.journal->write(event, ticket, analysis, result);
}

void CallWorkflow::record(store::CallKind kind, const AnalysisTileKeys& keys,
                          const QString& ticket) {
    if (!parts.callsTable)
        return;
    const QString station = parts.stationName ? parts.stationName() : QString();
    parts.callsTable->write({QDateTime(), station, keys.visit, store::DbText::fromString(ticket),
                             keys.analysisType, kind});
}

void CallWorkflow::markServed(const AnalysisTileKeys& keys, const QString& ticket,
                              const QString& analysis) {
    parts.markServed->bindText(0, keys.visit);
    parts.markServed->bindText(1, keys.analysisType);
    try {
        parts.markServed->execute();
    } catch (const store::DbError& error) {
        note(CallJournal::Event::FailedUpdate, ticket, analysis,
             QStringLiteral("NON marqué servi : ") + QString::fromUtf8(error.what()));
        // The number was shown and spoken: say plainly that it was not marked as served.
        throw store::DbError(
            QStringLiteral("Ticket %1, %2 : NON marqué servi (Valider Patient "
                           "pour réessayer). %3")
                .arg(ticket, keys.analysisType.toString(), QString::fromUtf8(error.what()))
                .toStdString());
    }
}

bool CallWorkflow::claim(const AnalysisTileKeys& keys) {
    if (!parts.claim)
        return true;
    parts.claim->bindText(0, keys.visit);
    parts.claim->bindText(1, keys.analysisType);
    try {
        return parts.claim->execute() > 0;
    } catch (const store::DbError& error) {
        // Another station holds or took the row: it won. Offline, or any other failure: the call
        // goes on as it always did.
        return !error.rowHeldElsewhere;
    }
}

void CallWorkflow::callAnalysis(Tile* tile) {
    // Clicks queued while the call runs (during the sound, during the rebuild) are dropped.
    InputBlocker blockInput;
    Running callRunning(running);
    if (parts.board->lastVisitAnalysisCount() == 0)
        return;
    // From here on only these copies are used: the rebuild discards the clicked tile.
    const QString ticket = tile->text(0);
    const QString visit = tile->text(1);
    const QString analysis = tile->text(2);
    const auto keys = tile->userData().value<AnalysisTileKeys>();
    // A ticket that is no number is neither spoken nor served, so it claims nothing either.
    if (ticketNumber(ticket) && !claim(keys)) {
        note(CallJournal::Event::LostClaim, ticket, analysis,
             QStringLiteral("déjà appelé par un autre poste"));
        parts.board->rebuildKeepingView();
        throw AlreadyCalled(ticket, analysis);
    }
    calls.ticket = ticket;
    calls.visit = visit;
    calls.analysis = analysis;
    calls.lastCall = keys;

    if (display.called)
        display.called(ticket, analysis);
    showOnDisplay(ticket, analysis);
    if (!ticketNumber(ticket))
        note(CallJournal::Event::Call, ticket, analysis,
             QStringLiteral("affiché seulement : ce n'est pas un numéro"));
    speak(ticket);
    markServed(keys, ticket, analysis);
    note(CallJournal::Event::Call, ticket, analysis, QStringLiteral("servi"));
    record(store::CallKind::Call, keys, ticket);
    parts.board->rebuild();
    parts.board->selectRememberedPatient();
}

void CallWorkflow::recall() {
    InputBlocker blockInput;
    Running recallRunning(running);
    if (parts.board->lastVisitAnalysisCount() == 0)
        return;
    if (!calls.displayOpen)
        return;
    showOnDisplay(calls.ticket, calls.analysis);
    speak(calls.ticket);
    note(CallJournal::Event::Recall, calls.ticket, calls.analysis, QStringLiteral("rappelé"));
    if (calls.lastCall)
        record(store::CallKind::Recall, *calls.lastCall, calls.ticket);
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
    Running validationRunning(running);
    markServed(*calls.lastCall, calls.ticket, calls.analysis);
    note(CallJournal::Event::Validation, calls.ticket, calls.analysis, QStringLiteral("servi"));
    parts.board->rebuild();
}

void CallWorkflow::openDisplay() {
    display.open();
    calls.displayOpen = true;
}

void CallWorkflow::displayClosed() {
    calls.displayOpen = false;
}
