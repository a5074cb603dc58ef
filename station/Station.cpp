/*
 * Holds the station's session. The constructor makes the player, the settings, the one database
 * connection with its prepared statements, the journal, the calls table and the live board.
 * showBoardOn then builds the tile board and the call workflow on the window's widgets, and start
 * reads the station file, opens the connection and builds the first board. The board, the workflow
 * and the live board call back into Station through lambdas capturing this, and the destructor
 * removes them first. state goes from Starting to Ready or Inert, and refresh reads it to choose
 * between a full start and a rebuild.
 */
#include "station/Station.h"

#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/services/CallJournal.h"
#include "platform/services/WavePlayer.h"
#include "station/SettingsInUse.h"
#include "store/CallListStatements.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/StationFile.h"

Station::Station(StationSetup stationSetup, StationReports stationReports)
    : setup(std::move(stationSetup)), reports(std::move(stationReports)),
      database(std::make_unique<store::Connection>()) {
    WavePlayer* player = setup.player;
    // A player given by the setup is used as is. Otherwise the station owns an ALSA player in
    // soundCard, which is declared before the settings and so is destroyed after the announcer
    // that uses it.
    if (!player) {
        soundCard = std::make_unique<AlsaWavePlayer>();
        player = soundCard.get();
    }
    m_settingsInUse = std::make_unique<SettingsInUse>(*player, setup.settingsFile);

    namespace statements = store::statements;
    // The statements are prepared on the connection here, before start opens it.
    waitingPatients = statements::prepared(*database, statements::waitingPatients());
    waitingAnalyses = statements::prepared(*database, statements::waitingAnalysesOfVisit());
    markServed = statements::prepared(*database, statements::markServed());
    claimWaiting = statements::prepared(*database, statements::claimWaiting());
    releaseClaim = statements::prepared(*database, statements::releaseClaim());
    boardAnalyses = statements::prepared(*database, statements::boardWaitingAnalyses());
    markWaiting = statements::prepared(*database, statements::markWaiting());

    callJournal = std::make_unique<CallJournal>(
        setup.journalFolder.isEmpty() ? CallJournal::defaultFolder() : setup.journalFolder);
    callJournal->setStateReport(reports.journalState);
    m_callsTable = std::make_unique<store::CallsTable>(*database);
    m_callsTable->setFailureHandler(reports.notice);

    LiveBoard::Parts liveParts;
    liveParts.connection = database.get();
    liveParts.report = reports.message;
    liveParts.indicator = reports.online;
    liveBoard = std::make_unique<LiveBoard>(liveParts);
    // A lost connection is journaled with the database's name and the ISO time it went offline.
    // liveBoard is the lambda's context, so the connection of the signal ends when the live board
    // is destroyed.
    QObject::connect(&liveBoard->connectionHealth(), &ConnectionHealth::wentOffline,
                     liveBoard.get(), [this](const QDateTime& since) {
                         callJournal->write(
                             CallJournal::Event::ConnectionLost, QString(), QString(),
                             QStringLiteral("%1 injoignable depuis %2")
                                 .arg(database->database(), since.toString(Qt::ISODate)));
                     });
}

// The board and the calls go before the statements they run, the live board before the
// connection it follows.
Station::~Station() {
    // After these explicit resets, the remaining members go in reverse declaration order: the
    // statements first, then the connection.
    m_callWorkflow.reset();
    tiles.reset();
    liveBoard.reset();
}

void Station::showBoardOn(BoardTiles shownOn) {
    // m_callWorkflow is still empty while the board is built here; it is set before showBoardOn
    // returns.
    tiles = std::make_unique<TileBoard>(TileBoard::Parts{
        .kind = BoardKind::Waiting,
        .patientTiles = shownOn.patientTiles,
        .patientGroup = shownOn.patientGroup,
        .analysisTiles = shownOn.analysisTiles,
        .patients = waitingPatients.get(),
        .analyses = waitingAnalyses.get(),
        .boardAnalyses = boardAnalyses.get(),
        .workingDate = shownOn.workingDate,
        .analysisClicked = [this](Tile* tile) { m_callWorkflow->callAnalysis(tile); },
        .built = shownOn.built,
        .readInBackground = database.get(),
        .clickRefused = reports.notice,
    });

    CallWorkflow::Parts callParts;
    callParts.board = tiles.get();
    callParts.markServed = markServed.get();
    callParts.claim = claimWaiting.get();
    callParts.release = releaseClaim.get();
    callParts.markWaiting = markWaiting.get();
    // An immediate reconnect is asked only once the state is Ready, since start starts the live
    // board only after reaching that state.
    callParts.reconnectNow = [this] {
        if (state == StartState::Ready)
            liveBoard->connectionHealth().tryNow();
    };
    callParts.announcer = &m_settingsInUse->announcer();
    // where, room and currentStation are read at each use, so a reload of the settings or a later
    // start reaches the workflow without rebuilding it.
    callParts.where = [this] { return m_settingsInUse->settings().where; };
    callParts.journal = callJournal.get();
    callParts.callsTable = m_callsTable.get();
    callParts.currentStation = [this] { return name; };
    callParts.informationBox = reports.informationBox;
    callParts.room = [this] { return m_settingsInUse->settings().room; };
    callParts.message = reports.message;
    callParts.notice = reports.notice;
    callParts.roomState = reports.roomState;
    m_callWorkflow = std::make_unique<CallWorkflow>(callParts);

    // The date function is copied out because shownOn is a parameter that ends with this call,
    // while the lambda outlives it.
    const std::function<QDateTime()> workingDate = shownOn.workingDate;
    // The second callback reports true while a call is in progress or a board build is running.
    liveBoard->follow({[workingDate] { return workingDate().date(); },
                       [this] { return m_callWorkflow->busy() || tiles->isBuilding(); },
                       [this] { tiles->rebuildKeepingView(); }});
}

void Station::start() {
    // A refresh before the start timer fired runs the start itself; the timer then finds it done.
    requested = true;
    state = StartState::Starting;
    // Any failure, from the station file to the first build, leaves the state Inert and is
    // rethrown; requested stays true.
    try {
        const store::StationFile file = store::findStationFile(setup.workingFolder);
        lines = file.lines;
        name = file.stationName;
        store::useStationDatabase(*database, file, m_settingsInUse->settings().databaseUser);
        database->open();
        database->setAutoCommit(true);
        callJournal->setStationName(name);
        if (reports.connected)
            reports.connected(name);
        rebuildBoard();
    } catch (...) {
        state = StartState::Inert;
        throw;
    }
    state = StartState::Ready;
    // The live board starts last, after the first build and the change to Ready.
    liveBoard->start();
}

void Station::refresh() {
    // During the start's own first build a refresh only asks that build to start over.
    if (state != StartState::Ready && state != StartState::Starting) {
        start();
        return;
    }
    // A closed connection is reopened first; if open throws, neither regained nor the rebuild
    // happens.
    if (!database->isOpen()) {
        database->open();
        liveBoard->connectionHealth().regained();
    }
    rebuildBoard();
}

void Station::failureSeen() {
    // The live board says so in the journal and reconnects by itself.
    if (state == StartState::Ready && !database->isOpen())
        liveBoard->connectionLost();
}

void Station::rebuildBoard() {
    // Before showBoardOn there is no board, and a start then succeeds without building one.
    if (tiles)
        tiles->rebuild();
}

ReviewStatements Station::prepareReview() {
    namespace statements = store::statements;
    ReviewStatements review{statements::prepared(*database, statements::servedPatients()),
                            statements::prepared(*database, statements::servedAnalysesOfVisit()),
                            statements::prepared(*database, statements::boardServedAnalyses())};
    // Only the patients statement is opened; the other two stay prepared but unread.
    review.patients->open();
    return review;
}
