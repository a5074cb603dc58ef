#pragma once

#include "platform/widgets/StatusBar.h"

class QLabel;

// The main window's status bar: its panels as the window definition lays them out, what failed
// last, and at its right end whether the station is online and whether the journal is written.
class StationStatusBar : public StatusBar {
    Q_OBJECT
public:
    // Panel that shows what failed last; the station's name; the host's address.
    static constexpr int messagePanel = 7;
    static constexpr int stationNamePanel = 4;
    static constexpr int addressPanel = 6;

    explicit StationStatusBar(QWidget* parent);

    void showMessage(const QString& text) { setPanelText(messagePanel, text); }
    QString message() const { return panelText(messagePanel); }
    void showOnline(bool online);
    // failure: why the journal of calls cannot be written; empty once it is again.
    void showJournalFailure(const QString& failure);
    // « Salle : … » left of the other indicators; empty: hidden.
    void showRoomState(const QString& text);
    QString roomState() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicators();

    // Online / offline at a glance, at the right end.
    QLabel* onlineIndicator = nullptr;
    // The journal of calls cannot be written, left of the online indicator while it lasts; it
    // stays until a line is written again (the message panel is cleared by every rebuild).
    QLabel* journalIndicator = nullptr;
    // The waiting room's state, for a station that leaves its voice to it.
    QLabel* roomIndicator = nullptr;
};
