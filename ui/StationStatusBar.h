#pragma once

#include "platform/widgets/StatusBar.h"
#include "ui/MessageLog.h"

class QLabel;

// The main window's status bar: its panels as the window definition lays them out, what failed
// last, and at its right end whether the station is online and whether the journal is written.
// A click on the message panel lists the day's messages with their times.
class StationStatusBar : public StatusBar {
    Q_OBJECT
public:
    // Panel that shows what failed last; the station's name; the host's address.
    static constexpr int messagePanel = 7;
    static constexpr int stationNamePanel = 4;
    static constexpr int addressPanel = 6;

    explicit StationStatusBar(QWidget* parent);

    // A message that lasts until the next build: a refresh that failed, a link lost. An empty
    // text (a build that went well) clears it, not a lasting message.
    void showMessage(const QString& text);
    // A message the receptionist must read (a call refused or given back, a call that needs them):
    // it stays until their next click or dismissal, or until a newer message replaces it. The
    // one way every part of the station says such a thing.
    void showLastingMessage(const QString& text);
    // The receptionist acted (a click elsewhere, or "Effacer" in the list): the message goes.
    void dismissMessage();
    QString message() const { return panelText(messagePanel); }
    bool messageLasts() const { return lasting; }
    const MessageLog& messages() const { return log; }
    // Opens the list of the day's messages over the message panel.
    void showMessageList();
    void showOnline(bool online);
    // failure: why the journal of calls cannot be written; empty once it is again.
    void showJournalFailure(const QString& failure);
    // « Salle : … » left of the other indicators; empty: hidden.
    void showRoomState(const QString& text);
    QString roomState() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void putMessage(const QString& text, bool lasts);
    void placeIndicators();

    // Online / offline at a glance, at the right end.
    QLabel* onlineIndicator = nullptr;
    // The journal of calls cannot be written, left of the online indicator while it lasts; it
    // stays until a line is written again (the message panel is cleared by every rebuild).
    QLabel* journalIndicator = nullptr;
    MessageLog log;
    bool lasting = false;
    // The waiting room's state, for a station that leaves its voice to it.
    QLabel* roomIndicator = nullptr;
};
