#pragma once

#include "board/CallRecorder.h"
#include "board/TileKeys.h"
#include "platform/services/StationSettings.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class RoomHandoff;
class Tile;
class TileBoard;
class CallJournal;
namespace store {
class Query;
class CallsTable;
enum class CallKind;
} // namespace store
namespace announce {
class Announcer;
}

// A call, recall or validation that was refused, given back or not completed: what the message
// says (French, with the ticket) is for the receptionist, who must read it, so the window keeps
// it until their next click.
struct CallRefused : std::runtime_error {
    explicit CallRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The public display as a call sees it.
struct TicketDisplay {
    // Writes the ticket and the analysis and has them drawn before returning.
    std::function<void(const QString& ticket, const QString& analysis)> show;
    // Brings the window up full-screen.
    std::function<void()> open;
    // A new call (not a recall) was put on the display; none: nothing to tell.
    std::function<void(const QString& ticket, const QString& analysis)> called;
    // That ticket's analysis was un-validated: the display shows it no more; none: nothing to
    // tell.
    std::function<void(const QString& ticket, const QString& analysis)> withdrawn;
};

// What the calls remember. Before the first call the texts hold the placeholder "0".
struct CallState {
    bool displayOpen = false;
    QString ticket = QStringLiteral("0");
    QString visit = QStringLiteral("0");
    QString analysis = QStringLiteral("0");
    // The keys of the last call, as the database sent them; none before the first call.
    std::optional<AnalysisTileKeys> lastCall;
};

// Calling a ticket from the main window: an analysis-tile click claims the analysis, shows the
// number on the public display, speaks it, marks the analysis as served and rebuilds the board
// with the patient selected again; the recall repeats the last call; "Valider Patient" marks it
// once more. A call whose claim cannot be made is neither shown nor spoken; one whose
// announcement fails gives its claim back, so the analysis waits again.
class CallWorkflow {
public:
    struct Parts {
        TileBoard* board = nullptr;
        store::Query* markServed = nullptr;
        // Claims a waiting analysis before it is called; none: no claim.
        store::Query* claim = nullptr;
        // Gives the claim back when the call could not be made (binds the claim's transaction).
        store::Query* release = nullptr;
        // Puts a served analysis back on the waiting list (the review window's un-validation);
        // none: nothing is sent.
        store::Query* markWaiting = nullptr;
        // Offline: tries to reconnect at once, before a call needs the database.
        std::function<void()> reconnectNow;
        announce::Announcer* announcer = nullptr;
        // Who speaks the calls (announce/where); none: the station.
        std::function<AnnounceWhere()> where;
        // Where every call, recall, validation and failed update is written; none: nowhere.
        CallJournal* journal = nullptr;
        // The shared table of calls, written when the lab created it; none: not written.
        store::CallsTable* callsTable = nullptr;
        // The station's name as the calls table records it.
        std::function<QString()> currentStation;
        std::function<void(const QString&)> informationBox;
        // The waiting room this station's calls are for (announce/room); none or empty: any.
        std::function<QString()> room;
        // A call left to the room was announced, told when the room answers: the status bar's
        // message.
        std::function<void(const QString&)> message;
        // A call left to the room was given back: a message the receptionist must read.
        std::function<void(const QString&)> notice;
        // « Salle : en ligne », « … hors ligne », or the call waiting for the room; empty: nothing.
        std::function<void(const QString&)> roomState;
    };

    explicit CallWorkflow(Parts parts);
    ~CallWorkflow();
    CallWorkflow(const CallWorkflow&) = delete;
    CallWorkflow& operator=(const CallWorkflow&) = delete;
    void setDisplay(TicketDisplay display);

    // A click on an analysis tile.
    void callAnalysis(Tile* tile);
    // The review window's un-validation of the served analysis it shows as selected (none: no
    // analysis was clicked, nothing is sent), then both boards are rebuilt: `reviewBoard` and
    // the main one.
    void unvalidate(const std::optional<AnalysisTileKeys>& selected, const QString& ticket,
                    TileBoard& reviewBoard);
    // The recall button.
    void recall();
    // "Valider Patient".
    void validateLastCall();
    // The second-screen button.
    void openDisplay();
    // The public display was closed.
    void displayClosed();

    const CallState& state() const { return calls; }
    // A call, a recall, a validation or an un-validation is running: an automatic rebuild must
    // wait.
    bool busy() const { return runningCount > 0; }

    // Why the waiting-room screen would not hear of this station's calls (French), or an empty
    // text: with the voice left to the room, the calls table is its only way to hear of them.
    QString whyTheRoomCannotHear();
    // Why no waiting room would take this station's call now (French), or an empty text: the
    // table is of an older release, or no room (the one named by announce/room) is alive.
    QString whyNoRoomListens();
    // Calls handed to the room that no room has answered for yet.
    bool waitingForRoom() const;

    // The ticket text as a signed 32-bit number: decimal digits with an optional sign, leading
    // zeros accepted; nothing else.
    static std::optional<int> ticketNumber(const QString& text);

private:
    enum class Claim { Made, AlreadyCalled, RowBeingChanged };

    void showOnDisplay(const QString& ticket, const QString& analysis);
    bool roomSpeaks() const;
    // Speaks the ticket here, or (`inRoom`) writes it for the waiting room as a call of `kind`;
    // throws when it will not be heard.
    void speak(const QString& ticket, bool inRoom, store::CallKind kind,
               const AnalysisTileKeys& keys);
    // Throws when the database cannot be asked.
    Claim claim(const AnalysisTileKeys& keys, const QString& ticket, const QString& analysis);
    // The announcement failed for `reason`: the claim is given back, and the failure thrown.
    [[noreturn]] void releaseClaim(const AnalysisTileKeys& keys, qint64 claimTransaction,
                                   const QString& ticket, const QString& analysis,
                                   const QString& reason);
    // Writes the call's row for the room and returns its id; throws when no room would hear it.
    qint64 handToRoom(const QString& ticket, const AnalysisTileKeys& keys);
    // A room answered for a call this station handed to it.
    void roomAnswered(const AnalysisTileKeys& keys, qint64 id, const QString& ticket,
                      const QString& analysis, qint64 claimTransaction, bool started,
                      const QString& reason);
    QString roomName() const;
    // After a claim (`claimed`) a failure leaves the claim's mark and is not reported.
    void markServed(const AnalysisTileKeys& keys, const QString& ticket, const QString& analysis,
                    bool claimed);
    Parts parts;
    CallRecorder recorder;
    TicketDisplay display;
    CallState calls;
    int runningCount = 0;
    std::unique_ptr<RoomHandoff> handoff;
    // What the recall and "Valider Patient" named before each call still with the room.
    std::map<qint64, CallState> beforeRoomCall;
};
