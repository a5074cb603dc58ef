#pragma once

#include "board/AnalysesByVisit.h"
#include "board/TileKeys.h"
#include "store/Rows.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

class BoardReader;
struct BoardRows;
class Tile;
class TileControl;
class TileGroup;
namespace store {
class Connection;
class Query;
} // namespace store

// Which board a window shows; the two differ in a few points of the build.
enum class BoardKind {
    // Main window: waiting rows; the board is drawn as it grows; a patient's group exists only
    // when it has waiting analyses; the clicked patient's position is remembered.
    Waiting,
    // Review window: served rows; built in one go; every patient gets a group; the first
    // patient is selected after the build.
    Served,
};

// Builds and drives the patient and analysis tiles of one window for one date.
class TileBoard {
public:
    struct Parts {
        BoardKind kind = BoardKind::Waiting;
        TileControl* patientTiles = nullptr;
        TileGroup* patientGroup = nullptr;
        TileControl* analysisTiles = nullptr;
        store::Query* patients = nullptr;
        store::Query* analyses = nullptr;
        // When set, a build reads the analyses of all its visits by this one statement instead of
        // running the per-visit query for each patient.
        store::Query* boardAnalyses = nullptr;
        // The date to build for, read at the start of every build (empty: no date).
        std::function<QDateTime()> workingDate;
        std::function<void(Tile*)> analysisClicked;
        // Called when a build has completed (not when one was cut short to start over).
        std::function<void()> built;
        // How often the main board's build lets the message loop run, so that the board is drawn
        // as it grows and clicks are taken; it runs at the end in any case. Adding a tile costs
        // microseconds: a board that builds within this time is drawn once, complete, instead of
        // flashing almost empty. 0: after every patient.
        qint64 messagesEveryMs = 10;
        // When set (with a board statement), a build runs its statements on a thread of its own,
        // on an attachment of its own to this connection's database, and the message loop runs
        // while it waits for the rows; a link the reader finds broken is marked lost here too.
        // None: the statements run on this thread.
        store::Connection* readInBackground = nullptr;
        // An analysis click held during an automatic rebuild whose analysis is no longer on the
        // new board: what the receptionist is told.
        std::function<void(const QString&)> clickRefused;
    };

    explicit TileBoard(Parts parts);
    ~TileBoard();

    // Builds the whole board. A build requested while one runs (the main board lets the message
    // loop run while it adds patients) is not nested: the running build starts over with the date
    // of that moment, so the last request wins and no tile is read after it was discarded. A
    // patient's analysis tiles are made when the patient is first shown, from the rows the board
    // was built from: a board shows one patient at a time.
    void rebuild();
    bool isBuilding() const { return building; }
    // The record count of the per-visit analyses of the last visit the latest build looked up:
    // the guard of the analysis-tile click, the recall and the review window's click.
    int lastVisitAnalysisCount() const { return lastVisitAnalyses; }

    // An automatic rebuild: the same patient stays selected (found by its visit code) with its
    // analysis column, each tile area keeps its scroll position, the remembered position follows
    // the patient, and nothing is drawn until the new board is complete.
    void rebuildKeepingView();
    // The visit code of the patient whose analyses are shown; empty when none is.
    QByteArray shownPatientVisit() const;

    // Clicks the patient tile whose position was remembered by the last patient click, once the
    // board is complete (at once, or at the end of the build that is running), then forgets the
    // position.
    void selectRememberedPatient();
    // Position of the last clicked patient tile on the main board: the first tile (0) until a
    // patient is clicked, -1 once selectRememberedPatient() has used it.
    int rememberedPatient() const { return rememberedPatientIndex; }
    // The patient rows of the board as last built from the database; none before the first build
    // that read them.
    const std::optional<store::Rows>& patientRows() const { return shownPatients; }
    // The reader of the board's rows on its own thread; none when the statements run here.
    const BoardReader* reader() const { return backgroundReader.get(); }

    // The tile settings both windows share; only the item size differs.
    static void applyAreaSettings(TileControl* area, QSize itemSize);

private:
    // A patient's analysis rows, kept until the patient is first shown.
    struct AnalysisRows {
        store::Rows rows;
        std::vector<int> numbers;
        bool tilesMade = false;
    };

    // Returns false when a newer request cut the build short.
    bool buildOnce();
    // The patient rows and the grouped analysis rows of a date, read here or by the reader; none
    // when a newer request came while the reader read.
    std::optional<BoardRows> readRows(QDate date);
    std::optional<BoardRows> readInBackground(QDate date);
    // Takes an analysis click held during an automatic rebuild, once the board is free: on the
    // analysis with the same keys if it is still on the board, else it says why not; then the
    // patient clicked after it, if one was.
    void takeHeldClick(const AnalysisClick& click, const std::optional<PatientClick>& patientAfter);
    // Shows the patient clicked during an automatic rebuild, found by its visit; when it no
    // longer waits, no patient's analyses are shown and the status bar says why.
    void takeHeldPatientClick(const PatientClick& click);
    // Clicks the patient tile of this visit; its position, or -1 when it is not on the board.
    int selectPatientWithVisit(const QByteArray& visit);
    void addPatientTile(const store::Rows& patients, int row);
    void addAnalysisGroup(Tile* patient, QByteArrayView sentVisit);
    void makeAnalysisTiles(int group);
    void addAnalysisTile(TileGroup* group, const store::Rows& rows, int row);
    // The rows of a visit's analyses, running the per-visit query when the board has no board
    // statement.
    AnalysisRows analysisRowsOf(const store::DbText& visit, QByteArrayView sentVisit);
    // Shows the clicked patient's analysis group and hides all others.
    void showAnalysesOf(Tile* patient);
    void clearBoard();
    void selectPatientAt(int position);
    bool waiting() const { return parts.kind == BoardKind::Waiting; }

    Parts parts;
    bool building = false;
    bool restartRequested = false;
    int rememberedPatientIndex = 0;
    // A re-selection asked for while a build ran; done when that build completes.
    int pendingSelection = -1;
    std::shared_ptr<const AnalysesByVisit> boardRows = std::make_shared<AnalysesByVisit>();
    std::optional<store::Rows> shownPatients;
    std::vector<AnalysisRows> groupRows; // by analysis group
    int lastVisitAnalyses = 0;
    // The answer the running build waits for, and what has come.
    quint64 awaitedRead = 0;
    std::unique_ptr<BoardRows> arrived;
    // Last, so that it stops before the rest goes: its answers reach this board.
    std::unique_ptr<BoardReader> backgroundReader;
};
