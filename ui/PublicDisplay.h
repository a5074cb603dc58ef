#pragma once

#include "platform/widgets/FitLabel.h"
#include "platform/widgets/LineFitLabel.h"

#include <QWidget>

class QLabel;
class DigitalClock;
class DisplayScreen;
class RecentCallsStrip;

// The public display facing the waiting room: the called ticket number in very large digits and
// the analysis type. Created hidden at start; closing it only hides it.
class PublicDisplay : public QWidget {
    Q_OBJECT
public:
    explicit PublicDisplay(QWidget* parent = nullptr);

    // Writes the called ticket and its analysis and draws the number at once, before the sound.
    void showTicket(const QString& ticket, const QString& analysis);
    QString shownTicket() const;
    QString shownAnalysis() const;
    // That ticket's analysis was un-validated: it leaves the number (the display goes blank)
    // and the recent calls.
    void withdrawTicket(const QString& ticket, const QString& analysis);

    // Options. The last calls at the right of the number band (hidden unless switched on), and
    // the choice of the screen the window opens on.
    RecentCallsStrip& recentCallsStrip() const { return *recentCalls; }
    // For the waiting-room screen: the strip with another number of rows, the calling desk in a
    // band under the number, and a notice in the top band. Hidden while empty, so the station's
    // display is drawn without them.
    void setRecentCallRows(int rows);
    void showDesk(const QString& desk);
    void showNotice(const QString& text);
    QString shownDesk() const;
    QString shownNotice() const;
    // For the waiting-room screen between calls: `view` in the number's place, with no caption,
    // desk nor analysis, until the next showTicket().
    void setWaitingView(QWidget* view);
    void showWaiting();
    bool waitingShown() const;
    DisplayScreen& screenChoice() const { return *screenPlacement; }

signals:
    // The window was closed (and hidden); the main window clears its display-open flag.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createCaptionBands();
    void createNumberBand();
    void createClockBand(const QPixmap& emblem);
    void createAnalysisBand();
    void addRecentCallsStrip(int rows);
    void createDeskBand();

    // Top band: plain window colour (its picture area holds no picture).
    QWidget* topBand = nullptr;
    QLabel* topPicture = nullptr;
    // The Arabic caption "ticket number", just above the number.
    QLabel* ticketCaption = nullptr;
    // Number band.
    QWidget* numberBand = nullptr;
    LineFitLabel* numberLabel = nullptr; // the ticket number
    // Clock band: clock at the left, emblem at the right.
    QWidget* clockBand = nullptr;
    DigitalClock* clock = nullptr;
    QLabel* emblemImage = nullptr;
    // Analysis band, at the very bottom.
    QWidget* analysisBand = nullptr;
    FitLabel* analysisLabel = nullptr; // the analysis type, shrunk rather than cut when too wide
    RecentCallsStrip* recentCalls = nullptr;
    LineFitLabel* deskLabel = nullptr;
    LineFitLabel* noticeLabel = nullptr;
    DisplayScreen* screenPlacement = nullptr;
    QWidget* waitingView = nullptr;
};
