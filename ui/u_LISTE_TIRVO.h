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
class TFAfficher_Numero;
class StationOptions;
class WavePlayer;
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

// The receptionist's main window: the board of waiting patients and the calling commands over the
// station's session (`Station`), which it owns. Its widgets carry their window definition names
// as object names.
class TLISTE_TIRVO : public QWidget {
    Q_OBJECT
public:
    explicit TLISTE_TIRVO(StationEnvironment environment = {});
    ~TLISTE_TIRVO() override;

    Station& station() { return *session; }
    const Station& station() const { return *session; }
    bool isSecondInstance() const;
    // The public display window, created after this one.
    void attachDisplay(TFAfficher_Numero* display);
    // What the status bar says failed last.
    QString message() const;

    // The application-wide exception handler: what failed goes to the status bar.
    void AppException(QObject* Sender, const std::exception& E);
    // The start timer's handler: runs the start once (tests run it without waiting for the timer).
    void Timer1Timer();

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
    void ForcatmCreate();
    // F9 (a shortcut of the whole window): the refresh.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // "Quitter": closes the window and ends the program.
    void cxButton1Click();
    // "Mettre à jour la liste des patients": the refresh (or a new start).
    void cxButton3Click();
    // "Liste des Tirvos": the review window of served analyses.
    void cxButton5Click();
    // The calendar closed: the refresh.
    void cxDateEdit2PropertiesCloseUp();
    // "2eme Ecran": opens the public display.
    void cxButton2Click();
    // "TIRVO": the recall of the last call.
    void cxButton4Click();
    // "Valider Patient": marks the last call served once more.
    void cxButton8Click();
    // The logo menu's "Statistiques…".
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
    StationStatusBar* dxStatusBar1 = nullptr;

    QTimer* Timer1 = nullptr;
    SingleInstance* LMDOneInstance1 = nullptr;

    StationEnvironment env;
    std::unique_ptr<Station> session;
    std::unique_ptr<TSplash> splash;
    StationOptions* options = nullptr; // a child of this window
    // The working date the board follows: the one the calendar, the refresh button or F9 last
    // applied, never a date still being typed.
    QDateTime confirmedDate;
    bool centredOnce = false;
};
