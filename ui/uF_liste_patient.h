#pragma once

#include "board/TileBoard.h"
#include "station/Station.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class DateEdit;
class Tile;
class TileControl;
class TileGroup;

// The review window: the served patients and analyses of a date, and putting one served analysis
// back on the waiting list. Its statements run on the station's connection; the un-validation is
// the station's calls' own. Each opening is a new modal instance that is destroyed when it closes.
// Its widgets carry their window definition names as object names.
class TF_liste_patient : public QDialog {
    Q_OBJECT
public:
    // The window opens centred over `over`.
    explicit TF_liste_patient(Station& station, QWidget* over = nullptr);
    ~TF_liste_patient() override;

    // Creates a window and runs it modally; the window is gone when this returns.
    // The window's modal run lets the message loop run until it closes.
    static void open(Station& station, QWidget* over);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createComponents();
    void placeComponents();
    void placeOverMainWindow();

    // Shown: the board of today.
    void FormShow();
    // Another date: its board.
    void cxDateEdit2PropertiesEditValueChanged();
    // A served analysis clicked: it becomes the one to un-validate.
    void ArticlesClick(Tile* Sender);
    // "Retour": closes the window.
    void cxButton1Click();
    // "dévalider D'tirvo": the un-validation of the clicked analysis.
    void cxButton2Click();
    // Rebuilds this window's board.
    void Liste_pat();

    // Header band.
    QWidget* Panel5 = nullptr;
    QToolButton* cxButton1 = nullptr;
    QLabel* Label1 = nullptr;
    DateEdit* cxDateEdit2 = nullptr;
    QToolButton* cxButton2 = nullptr;
    // Invisible labels showing the visit code and analysis type of the last clicked analysis.
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    // Tile areas.
    TileControl* Categories = nullptr;
    TileGroup* Groupe1 = nullptr;
    QWidget* Panel9 = nullptr;
    TileControl* Liste_ANA = nullptr;

    Station& station;
    ReviewStatements statements;
    QWidget* mainWindow = nullptr;
    // The ticket of the last clicked analysis, for the journal.
    QString selectedTicket;
    std::unique_ptr<TileBoard> tiles;
    // The keys of the last clicked analysis, as the database sent them; the labels show their
    // text. None until an analysis tile is clicked.
    std::optional<AnalysisTileKeys> selection;
    // This window's board follows the call list while it is open.
    int followerId = -1;
};
