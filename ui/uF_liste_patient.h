#pragma once

#include "board/TileBoard.h"
#include "store/Query.h"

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
namespace store {
class Connection;
}

// The review window: the served patients and analyses of a date, and putting one served analysis
// back on the waiting list. Its statements run on the main window's connection. Each opening is a
// new modal instance that is destroyed when it closes. Its widgets carry their window definition
// names as object names.
class TF_liste_patient : public QDialog {
    Q_OBJECT
public:
    // refreshMainBoard rebuilds the main window's waiting board after an un-validation; the
    // window opens centred over `over`.
    TF_liste_patient(store::Connection& connection, QDate today,
                     std::function<void()> refreshMainBoard, QWidget* over = nullptr);
    ~TF_liste_patient() override;

    // Creates a window and runs it modally; the window is gone when this returns.
    static void open(store::Connection& connection, QDate today,
                     std::function<void()> refreshMainBoard, QWidget* over);

    // What tests look at: the keys of the last clicked analysis, none before a click.
    const std::optional<AnalysisTileKeys>& selectedAnalysis() const { return selection; }
    const TileBoard& board() const { return *tiles; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createComponents();
    void placeComponents();
    void placeOverMainWindow();

    void FormShow();
    void cxDateEdit2PropertiesEditValueChanged();
    void ArticlesClick(Tile* Sender);
    void cxButton1Click();
    void cxButton2Click();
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

    std::unique_ptr<store::Query> LISTE_TIRVO_VALIDE;
    std::unique_ptr<store::Query> Liste_ANALYSE;
    std::unique_ptr<store::Query> Update_Dvalide;
    // The analyses of every visit of the board, read by one statement per build.
    std::unique_ptr<store::Query> boardAnalyses;

    QDate todayDate;
    std::function<void()> refreshMain;
    QWidget* mainWindow = nullptr;
    std::unique_ptr<TileBoard> tiles;
    // The keys of the last clicked analysis, as the database sent them; the labels show their
    // text. None until an analysis tile is clicked.
    std::optional<AnalysisTileKeys> selection;
};
