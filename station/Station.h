#pragma once

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <functional>
#include <memory>

class CallJournal;
class CallWorkflow;
class LiveBoard;
class SettingsInUse;
class TileBoard;
class TileControl;
class TileGroup;
class WavePlayer;
namespace store {
class CallsTable;
class Connection;
class Query;
} // namespace store

// What the station takes from its surroundings; tests give their own.
struct StationSetup {
    QString workingFolder = QDir::currentPath();
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Plays the voice clips; none: the sound card through ALSA.
    WavePlayer* player = nullptr;
    // Folder of the journal of calls; empty: the user's state folder.
    QString journalFolder;
    // The station's options file; empty: appel/appel.ini in the user's configuration folder.
    QString settingsFile;
};

// What the station has to tell the receptionist; the main window shows it. Each may be empty.
struct StationReports {
    // The status bar's message panel: what failed last, or empty; the next build clears it.
    std::function<void(const QString&)> message;
    // A message the receptionist must read (a call refused or given back, a call that needs
    // them): it stays on the status bar until their next click or a newer message.
    std::function<void(const QString&)> notice;
    // Online / offline at a glance.
    std::function<void(bool online)> online;
    // Why the journal cannot be written; empty once it is again.
    std::function<void(const QString& failure)> journalState;
    // The information box of "Valider Patient".
    std::function<void(const QString&)> informationBox;
    // « Salle : en ligne / hors ligne », or the call waiting for the room; empty: not shown (the
    // station speaks its own calls).
    std::function<void(const QString&)> roomState;
    // The start reached the database: the station's name is known. The working date is set here,
    // before the first board is built.
    std::function<void(const QString& stationName)> connected;
};

// The main board's tiles as the window made them, and its date field.
struct BoardTiles {
    TileControl* patientTiles = nullptr;
    TileGroup* patientGroup = nullptr;
    TileControl* analysisTiles = nullptr;
    // The date to build for; an invalid one: no date.
    std::function<QDateTime()> workingDate;
    // A build completed.
    std::function<void()> built;
};

// The review window's statements, prepared on the station's connection.
struct ReviewStatements {
    std::unique_ptr<store::Query> patients;
    std::unique_ptr<store::Query> analyses;
    std::unique_ptr<store::Query> boardAnalyses;
};

// The station's session, without a widget of its own: the station file and the settings, the one
// database connection and its prepared statements, the start sequence and its state, the journal,
// the calls table, the announcer, the connection's health and the following of the call list.
// The windows show it and forward the receptionist's actions to it.
class Station {
public:
    enum class StartState { Creating, WaitingForStart, Starting, Ready, Inert, Ending };

    Station(StationSetup setup, StationReports reports);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Makes the main board on the window's tiles, with the calls made from it and its following
    // of the call list.
    void showBoardOn(BoardTiles tiles);

    // The start sequence: the station file, the connection, the first board. What fails is
    // thrown and leaves the station Inert, to be started again by a refresh.
    void start();
    // The refresh button: a station that never reached Ready starts again; one whose link broke
    // reconnects once before its board is rebuilt.
    void refresh();
    // The start ran (or runs): the start timer must not run it a second time.
    bool startRequested() const { return requested; }
    StartState startState() const { return state; }
    // The window's own steps: its creation and its end.
    void setStartState(StartState newState) { state = newState; }
    // An exception escaped a handler: a station that was working and lost its database goes
    // offline.
    void failureSeen();

    QDate today() const { return setup.today(); }
    const QString& workingFolder() const { return setup.workingFolder; }
    // The station's name (line 2 of the station file) once the start has read it.
    const QString& stationName() const { return name; }
    // The station file's lines once the start has read them.
    const QStringList& stationLines() const { return lines; }

    store::Connection& connection() { return *database; }
    SettingsInUse& settingsInUse() { return *m_settingsInUse; }
    CallJournal& journal() { return *callJournal; }
    store::CallsTable& callsTable() { return *m_callsTable; }
    LiveBoard& live() { return *liveBoard; }
    TileBoard& board() { return *tiles; }
    const TileBoard& board() const { return *tiles; }
    CallWorkflow& callWorkflow() { return *m_callWorkflow; }
    const CallWorkflow& callWorkflow() const { return *m_callWorkflow; }

    // Prepares the review window's statements; the served patients are read once with no date, so
    // a database that does not answer stops the window from being made.
    ReviewStatements prepareReview();

private:
    void rebuildBoard();

    StationSetup setup;
    StationReports reports;
    std::unique_ptr<WavePlayer> soundCard;
    std::unique_ptr<SettingsInUse> m_settingsInUse;
    std::unique_ptr<store::Connection> database;
    std::unique_ptr<store::Query> waitingPatients;
    std::unique_ptr<store::Query> waitingAnalyses;
    // The analyses of every visit of the board, read by one statement per build.
    std::unique_ptr<store::Query> boardAnalyses;
    std::unique_ptr<store::Query> markServed;
    std::unique_ptr<store::Query> claimWaiting;
    std::unique_ptr<store::Query> releaseClaim;
    std::unique_ptr<store::Query> markWaiting;
    std::unique_ptr<CallJournal> callJournal;
    std::unique_ptr<store::CallsTable> m_callsTable;
    std::unique_ptr<LiveBoard> liveBoard;
    std::unique_ptr<TileBoard> tiles;
    std::unique_ptr<CallWorkflow> m_callWorkflow;
    StartState state = StartState::Creating;
    bool requested = false;
    QString name;
    QStringList lines;
};
