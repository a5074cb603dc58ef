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
class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    // The window opens centred over `over`.
    explicit ReviewWindow(Station& station, QWidget* over = nullptr);
    ~ReviewWindow() override;

    // Creates a window and runs it modally; the window is gone when this returns.
    // The window's modal run lets the message loop run until it closes.
    static void open(Station& station, QWidget* over);

    // The keys of the analysis the un-validation would put back; none until one is clicked.
    const std::optional<AnalysisTileKeys>& selectedAnalysis() const { return selection; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createComponents();
    void placeComponents();
    void placeOverMainWindow();

    // Shown: the board of today.
    void showToday();
    // Another date: its board.
    void dateChanged();
    // A served analysis clicked: it becomes the one to un-validate.
    void analysisClicked(Tile* tile);
    // "Retour": closes the window.
    void closeClicked();
    // "dévalider D'tirvo": the un-validation of the clicked analysis.
    void unvalidateClicked();
    // Rebuilds this window's board.
    void rebuildBoard();

    // Header band.
    QWidget* headerPanel = nullptr;
    QToolButton* closeButton = nullptr;
    QLabel* dateCaption = nullptr;
    DateEdit* dateEdit = nullptr;
    QToolButton* unvalidateButton = nullptr;
    // Tile areas.
    TileControl* patientTiles = nullptr;
    TileGroup* patientGroup = nullptr;
    QWidget* analysisSpacer = nullptr;
    TileControl* analysisTiles = nullptr;

    Station& station;
    ReviewStatements statements;
    QWidget* mainWindow = nullptr;
    // The ticket of the last clicked analysis, for the journal.
    QString selectedTicket;
    std::unique_ptr<TileBoard> tiles;
    // The keys of the last clicked analysis, as the database sent them. None until an analysis
    // tile is clicked.
    std::optional<AnalysisTileKeys> selection;
    // This window's board follows the call list while it is open.
    int followerId = -1;
};
