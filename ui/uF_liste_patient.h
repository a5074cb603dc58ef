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
class CallJournal;
class LiveBoard;
class DateEdit;
class Tile;
class TileControl;
class TileGroup;
namespace store {
class CallsTable;
class Connection;
} // namespace store

// The review window: the served patients and analyses of a date, and putting one served analysis
// back on the waiting list. Its statements run on the main window's connection. Each opening is a
// new modal instance that is destroyed when it closes. Its widgets carry their window definition
// names as object names.
class TF_liste_patient : public QDialog {
    Q_OBJECT
public:
    // What the window takes from the main window.
    struct Context {
        store::Connection& connection;
        QDate today;
        // Rebuilds the main window's waiting board after an un-validation.
        std::function<void()> refreshMainBoard;
        // Where un-validations are written; none: nowhere.
        CallJournal* journal = nullptr;
        // The shared table of calls; none: not written.
        store::CallsTable* callsTable = nullptr;
        QString stationName = {};
        // The main window's follower of the call list; none: the board changes only on request.
        LiveBoard* live = nullptr;
    };

    // The window opens centred over `over`.
    explicit TF_liste_patient(Context context, QWidget* over = nullptr);
    ~TF_liste_patient() override;

    // Creates a window and runs it modally; the window is gone when this returns.
    static void open(Context context, QWidget* over);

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

    Context context;
    QWidget* mainWindow = nullptr;
    // The ticket of the last clicked analysis, for the journal.
    QString selectedTicket;
    std::unique_ptr<TileBoard> tiles;
    // The keys of the last clicked analysis, as the database sent them; the labels show their
    // text. None until an analysis tile is clicked.
    std::optional<AnalysisTileKeys> selection;
    // This window's board follows the call list while it is open.
    int followerId = -1;
    bool unvalidating = false;
};
