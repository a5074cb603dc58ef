#pragma once

#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDate>
#include <QDir>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class DateEdit;
class SingleInstance;
class StatusBar;
class CallJournal;
class CallWorkflow;
class TFAfficher_Numero;
class StationOptions;
class Tile;
class WavePlayer;
class TileBoard;
class LiveBoard;
class TileControl;
class TileGroup;
class TSplash;

// What the station takes from its surroundings; tests give their own.
struct StationEnvironment {
    QString workingFolder = QDir::currentPath();
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Empty: no single-instance guard.
    QString instanceKey;
    int splashPauseMs = 1000;
    // Plays the voice clips; none: the sound card through ALSA.
    WavePlayer* player = nullptr;
    // Folder of the journal of calls; empty: the user's state folder.
    QString journalFolder;
    // The information box of "Valider Patient"; none: a standard message box.
    std::function<void(QWidget* parent, const QString& text)> informationBox;
    // The station's options file; empty: appel/appel.ini in the user's configuration folder.
    QString settingsFile;
};

// The receptionist's main window: the board of waiting patients, the calling commands, the
// station's one database connection and the start sequence. Its widgets carry their window
// definition names as object names.
class TLISTE_TIRVO : public QWidget {
    Q_OBJECT
public:
    enum class StartState { Creating, WaitingForStart, Starting, Ready, Inert, Ending };

    explicit TLISTE_TIRVO(StationEnvironment environment = {});
    ~TLISTE_TIRVO() override;

    StartState startState() const { return state; }
    // Today's date as the station sees it (the review window opens on it).
    QDate today() const { return env.today(); }
    bool isSecondInstance() const;
    // The station file's lines once the start has read them.
    const QStringList& stationLines() const { return lines; }
    // The public display window, created after this one.
    void attachDisplay(TFAfficher_Numero* display);

    // Rebuilds the waiting board (what the review window asks for after an un-validation).
    void rebuildBoard() { Liste_pat(); }

    // The application-wide exception handler: what failed goes to the status bar.
    void AppException(QObject* Sender, const std::exception& E);
    // The start timer's handler (tests run it without waiting for the timer).
    void Timer1Timer();

    // What tests and the benchmark look at.
    store::Connection& connection() { return UniConnection1; }
    // The waiting patients the board was last built from; none before a build read them.
    const std::optional<store::Rows>& waitingPatients() const;
    const CallWorkflow& calls() const { return *calling; }
    StationOptions& stationOptions() { return *options; }
    store::CallsTable& callsTable() { return *callRecords; }
    const TileBoard& board() const { return *tiles; }
    // What keeps the boards in step with the call list (the review window follows it too).
    LiveBoard& live() { return *liveBoard; }
    QString message() const;

    // Status-bar panel that shows what failed last.
    static constexpr int messagePanel = 7;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createComponents();
    void createHeader();
    void createMiddle();
    void createRightBar();
    void createStatusBar();
    void createStatements();
    void createBoardAndCalls();
    void createLiveBoard();
    void showOnline(bool online);
    // failure: why the journal of calls cannot be written; empty once it is again.
    void showJournalFailure(const QString& failure);
    void placeJournalIndicator();
    void placeComponents();
    void runStartSteps();
    void restoreFromAnotherStart();

    void ForcatmCreate();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void cxButton1Click();
    void cxButton3Click();
    void cxButton5Click();
    void cxDateEdit2PropertiesCloseUp();
    void Liste_pat();
    void ArticlesClick(Tile* Sender);
    void MONADATE();
    void cxButton2Click();
    void cxButton4Click();
    void cxButton8Click();
    void openStatistics();

    // Header band.
    QWidget* Panel5 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QLabel* Label2 = nullptr;
    DateEdit* cxDateEdit2 = nullptr;
    // Middle area.
    QWidget* Panel6 = nullptr;
    TileControl* Categories = nullptr;
    TileGroup* Groupe1 = nullptr;
    QWidget* Panel9 = nullptr;
    QWidget* Panel1 = nullptr;
    TileControl* Liste_ANA = nullptr;
    QWidget* Panel10 = nullptr;
    QToolButton* cxButton8 = nullptr;
    // Right-hand bar.
    QWidget* Panel3 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* cxButton4 = nullptr;
    QToolButton* cxButton5 = nullptr;
    QToolButton* cxButton2 = nullptr;
    QToolButton* cxButton1 = nullptr;
    StatusBar* dxStatusBar1 = nullptr;

    QTimer* Timer1 = nullptr;
    SingleInstance* LMDOneInstance1 = nullptr;
    store::Connection UniConnection1;
    std::unique_ptr<store::Query> Liste_patient;
    std::unique_ptr<store::Query> Liste_ANALYSE;
    std::unique_ptr<store::Query> Update_valide;
    // The analyses of every visit of the board, read by one statement per build.
    std::unique_ptr<store::Query> boardAnalyses;
    std::unique_ptr<store::Query> claimWaiting;
    std::unique_ptr<store::Query> releaseClaim;

    StationEnvironment env;
    std::unique_ptr<TSplash> splash;
    std::unique_ptr<TileBoard> tiles;
    std::unique_ptr<WavePlayer> soundCard;
    std::unique_ptr<CallJournal> journal;
    std::unique_ptr<store::CallsTable> callRecords;
    std::unique_ptr<CallWorkflow> calling;
    StationOptions* options = nullptr; // a child of this window
    std::unique_ptr<LiveBoard> liveBoard;
    // Online / offline at a glance, at the right end of the status bar.
    QLabel* onlineIndicator = nullptr;
    // The journal of calls cannot be written, left of the online indicator while it lasts.
    QLabel* journalIndicator = nullptr;
    StartState state = StartState::Creating;
    // The start sequence ran (or runs): the start timer must not run it a second time.
    bool startRequested = false;
    bool centredOnce = false;
    QStringList lines;
};
