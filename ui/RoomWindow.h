#pragma once

#include "room/CallFollower.h"
#include "ui/PublicDisplay.h"

namespace room {
struct RoomCall;
class WaitingRoom;
} // namespace room

// The waiting-room screen: the public display's look, with the desk of the call being announced
// under its number, the last calls beside it (ticket, analysis, desk), and what keeps the room
// from following the calls in the top band. Between calls (before the first, after a quiet spell
// or an un-validated call) it shows the lab's name and an invitation to wait instead of a number.
// It only draws what the waiting room says.
class RoomWindow : public PublicDisplay {
    Q_OBJECT
public:
    static const QString waitingFrench;
    static const QString waitingArabic;

    RoomWindow(room::WaitingRoom& room, int recentRows, const QString& labName = QString(),
               QWidget* parent = nullptr);

    // The follower's state: offline, or no calls table, in the top band; nothing when online.
    void showState(room::CallFollower::State state, const QString& message);
    // Shows the window full screen on its screen (room/screen, else where it is), with or without
    // a window manager, and keeps it so when screens come, go or change size.
    void showOnScreen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void announcing(const room::RoomCall& call);
    void showRecent();
    QWidget* makeWaitingView(const QString& labName);

    room::WaitingRoom& room;
};
