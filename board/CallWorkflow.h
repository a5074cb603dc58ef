#pragma once

#include "board/TileBoard.h"
#include "platform/services/CallJournal.h"
#include "store/CallsTable.h"

#include <QString>
#include <functional>
#include <optional>

class Tile;
namespace announce {
class Announcer;
}

// The public display as a call sees it.
struct TicketDisplay {
    // Writes the ticket and the analysis and has them drawn before returning.
    std::function<void(const QString& ticket, const QString& analysis)> show;
    // Brings the window up full-screen.
    std::function<void()> open;
    // A new call (not a recall) was put on the display; none: nothing to tell.
    std::function<void(const QString& ticket, const QString& analysis)> called;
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

// Calling a ticket from the main window: an analysis-tile click shows the number on the public
// display, speaks it, marks the analysis as served and rebuilds the board with the patient
// selected again; the recall repeats the last call; "Valider Patient" marks it once more.
class CallWorkflow {
public:
    struct Parts {
        TileBoard* board = nullptr;
        store::Query* markServed = nullptr;
        // Claims a waiting analysis before it is called; none: no claim.
        store::Query* claim = nullptr;
        announce::Announcer* announcer = nullptr;
        // Where every call, recall, validation and failed update is written; none: nowhere.
        CallJournal* journal = nullptr;
        // The shared table of calls, written when the lab created it; none: not written.
        store::CallsTable* callsTable = nullptr;
        // The station's name as the calls table records it.
        std::function<QString()> stationName;
        std::function<void(const QString&)> informationBox;
    };

    explicit CallWorkflow(Parts parts);
    void setDisplay(TicketDisplay display);

    // A click on an analysis tile (`ArticlesClick`).
    void callAnalysis(Tile* tile);
    // The recall button (`MONADATE`).
    void recall();
    // "Valider Patient" (`cxButton8Click`).
    void validateLastCall();
    // The second-screen button (`cxButton2Click`).
    void openDisplay();
    // The public display was closed.
    void displayClosed();

    const CallState& state() const { return calls; }
    // A call, a recall or a validation is running: an automatic rebuild must wait.
    bool busy() const { return running > 0; }

    // The ticket text as a signed 32-bit number: decimal digits with an optional sign, leading
    // zeros accepted; nothing else.
    static std::optional<int> ticketNumber(const QString& text);

private:
    void showOnDisplay(const QString& ticket, const QString& analysis);
    void speak(const QString& ticket);
    // False when another station claimed the analysis first.
    bool claim(const AnalysisTileKeys& keys);
    void markServed(const AnalysisTileKeys& keys, const QString& ticket, const QString& analysis);
    void record(store::CallKind kind, const AnalysisTileKeys& keys, const QString& ticket);
    void note(CallJournal::Event event, const QString& ticket, const QString& analysis,
              const QString& result);

    Parts parts;
    TicketDisplay display;
    CallState calls;
    int running = 0;
};
