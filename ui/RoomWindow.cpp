#include "ui/RoomWindow.h"

#include "room/WaitingRoom.h"
#include "ui/RecentCallsStrip.h"

#include <QCloseEvent>

RoomWindow::RoomWindow(room::WaitingRoom& waitingRoom, int recentRows, QWidget* parent)
    : TFAfficher_Numero(parent), room(waitingRoom) {
    setWindowTitle(QStringLiteral("Salle d'attente"));
    showTicket(QString(), QString());
    setRecentCallRows(recentRows);
    recentCallsStrip().setVisible(recentRows > 0);
    connect(&room, &room::WaitingRoom::announcing, this, &RoomWindow::announcing);
    connect(&room, &room::WaitingRoom::recentChanged, this, &RoomWindow::showRecent);
}

void RoomWindow::announcing(const room::RoomCall& call) {
    showDesk(call.desk);
    // Drawn at once: the number changes as its announcement starts.
    showTicket(call.ticket, call.analysis);
}

void RoomWindow::showRecent() {
    QList<RecentCallsStrip::Call> calls;
    for (const room::RoomCall& call : room.recent())
        calls.append({call.ticket, call.analysis, call.desk});
    recentCallsStrip().setCalls(calls);
}

void RoomWindow::showState(room::CallFollower::State, const QString& message) {
    showNotice(message);
}

void RoomWindow::closeEvent(QCloseEvent* event) {
    // The room's only window: closing it ends the program.
    event->accept();
}
