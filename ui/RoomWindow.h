#pragma once

#include "room/CallFollower.h"
#include "ui/Afficher_Numero.h"

namespace room {
struct RoomCall;
class WaitingRoom;
} // namespace room

// The waiting-room screen: the public display's look, with the desk of the call being announced
// under its number, the last calls beside it (ticket, analysis, desk), and what keeps the room
// from following the calls in the top band. It only draws what the waiting room says.
class RoomWindow : public TFAfficher_Numero {
    Q_OBJECT
public:
    RoomWindow(room::WaitingRoom& room, int recentRows, QWidget* parent = nullptr);

    // The follower's state: offline, or no calls table, in the top band; nothing when online.
    void showState(room::CallFollower::State state, const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void announcing(const room::RoomCall& call);
    void showRecent();

    room::WaitingRoom& room;
};
