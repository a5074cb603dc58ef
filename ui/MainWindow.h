#pragma once

#include "station/Station.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class DateEdit;
class SingleInstance;
class StationStatusBar;
class PublicDisplay;
class StationOptions;
class WavePlayer;
class TileControl;
class TileGroup;
class SplashScreen;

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

// The receptionist's main window: the board of waiting patients and the calling commands over the
// station's session (`Station`), which it owns.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(StationEnvironment environment = {});
    ~MainWindow() override;

    Station& station() { return *session; }
    const Station& station() const { return *session; }
    bool isSecondInstance() const;
    // The public display window, created after this one.
    void attachDisplay(PublicDisplay* display);
    // What the status bar says failed last.
    QString message() const;

    // The application-wide exception handler: what failed goes to the status bar.
    void handleException(QObject* sender, const std::exception& error);
    // The start timer's handler: runs the start once (tests run it without waiting for the timer).
    void startStation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createComponents();
    void createHeader();
    void createMiddle();
    void createRightBar();
    void placeComponents();
    void restoreFromAnotherStart();

    // The creation handler: the splash, the lab's font, the start timer.
    void prepareStart();
    // F9 (a shortcut of the whole window): the refresh.
    void handleKey(int key, Qt::KeyboardModifiers modifiers);
    // "Quitter": closes the window and ends the program.
    void closeClicked();
    // "Mettre à jour la liste des patients": the refresh (or a new start).
    void refreshClicked();
    // "Liste des Tirvos": the review window of served analyses.
    void reviewClicked();
    // The calendar closed: the refresh.
    void calendarClosed();
    // "2eme Ecran": opens the public display.
    void displayClicked();
    // "TIRVO": the recall of the last call.
    void recallClicked();
    // "Valider Patient": marks the last call served once more.
    void validatePatientClicked();
    // The logo menu's "Statistiques…".
    void openStatistics();

    // Header band.
    QWidget* headerPanel = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* dateCaption = nullptr;
    DateEdit* dateEdit = nullptr;
    // Middle area.
    QWidget* middlePanel = nullptr;
    TileControl* patientTiles = nullptr;
    TileGroup* patientGroup = nullptr;
    QWidget* analysisSpacer = nullptr;
    QWidget* analysisColumn = nullptr;
    TileControl* analysisTiles = nullptr;
    QWidget* validatePanel = nullptr;
    QToolButton* validatePatientButton = nullptr;
    // Right-hand bar.
    QWidget* rightBar = nullptr;
    QLabel* logoImage = nullptr;
    QToolButton* recallButton = nullptr;
    QToolButton* reviewButton = nullptr;
    QToolButton* displayButton = nullptr;
    QToolButton* closeButton = nullptr;
    StationStatusBar* statusBar = nullptr;

    QTimer* startDelay = nullptr;
    SingleInstance* singleInstance = nullptr;

    StationEnvironment env;
    std::unique_ptr<Station> session;
    std::unique_ptr<SplashScreen> splash;
    StationOptions* options = nullptr; // a child of this window
    // The working date the board follows: the one the calendar, the refresh button or F9 last
    // applied, never a date still being typed.
    QDateTime confirmedDate;
    bool centredOnce = false;
};
