/*
 * Builds the waiting-room screen on the public display base and keeps it in step with the waiting
 * room through three signals. An announcement draws the desk and then the ticket. A waiting signal
 * brings back the view with the lab's name and the invitation to wait. A change in the recent
 * calls rewrites the strip from the room's own list. The waiting view is made once in the
 * constructor and handed to the base, and the state and screen calls pass straight on to the base.
 */
#include "ui/RoomWindow.h"

#include "platform/widgets/Colors.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/LineFitLabel.h"
#include "platform/widgets/WindowLook.h"
#include "room/WaitingRoom.h"
#include "ui/DisplayScreen.h"
#include "ui/RecentCallsStrip.h"

#include <QBoxLayout>
#include <QCloseEvent>

namespace {

constexpr int numberColour = 455423; // RGB 255,242,6, as the number

LineFitLabel* waitingLine(QWidget* parent, const char* name, const QString& text, int pixels,
                          const QColor& colour) {
    auto* label = new LineFitLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(pixelFont(QStringLiteral("Calibri"), pixels, true));
    setTextColor(label, colour);
    return label;
}

} // namespace

const QString RoomWindow::waitingFrench =
    QStringLiteral("Veuillez patienter, votre numéro sera appelé");
const QString RoomWindow::waitingArabic = QStringLiteral("يرجى الانتظار، سيتم النداء على رقمكم");

RoomWindow::RoomWindow(room::WaitingRoom& waitingRoom, int recentRows, const QString& labName,
                       QWidget* parent)
    : PublicDisplay(parent), room(waitingRoom) {
    setWindowTitle(QStringLiteral("Salle d'attente"));
    setRecentCallRows(recentRows);
    // With zero rows the strip stays hidden, but the base is still told the row count first.
    recentCallsStrip().setVisible(recentRows > 0);
    setWaitingView(makeWaitingView(labName));
    showWaiting();
    screenChoice().setFullScreen(true);
    connect(&room, &room::WaitingRoom::announcing, this, &RoomWindow::announcing);
    connect(&room, &room::WaitingRoom::waiting, this, &RoomWindow::showWaiting);
    connect(&room, &room::WaitingRoom::recentChanged, this, &RoomWindow::showRecent);
}

QWidget* RoomWindow::makeWaitingView(const QString& labName) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("waiting"));
    // With an ignored size policy, the large fonts of the lines do not push the view beyond the
    // space the display gives it.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 0, 24, 0);
    column->addStretch(1);
    // A blank or spaces-only name adds no line. With stretches of 1 and lines of 3, each line gets
    // 3/11 of the height when the name is shown, and 3/8 without it.
    if (!labName.trimmed().isEmpty())
        column->addWidget(waitingLine(view, "labName", labName, 72, Qt::white), 3);
    column->addWidget(waitingLine(view, "waitingFrench", waitingFrench, 64, winColor(numberColour)),
                      3);
    column->addWidget(waitingLine(view, "waitingArabic", waitingArabic, 64, winColor(numberColour)),
                      3);
    column->addStretch(1);
    return view;
}

void RoomWindow::announcing(const room::RoomCall& call) {
    showDesk(call.desk);
    // Drawn at once: the number changes as its announcement starts.
    showTicket(call.ticket, call.analysis);
}

void RoomWindow::showRecent() {
    QList<RecentCallsStrip::Call> calls;
    // The strip gets the whole list again each time, in the room's order, and setCalls decides
    // whether the newest blinks.
    for (const room::RoomCall& call : room.recent())
        calls.append({call.ticket, call.analysis, call.desk});
    recentCallsStrip().setCalls(calls);
}

// The state itself is not used; only its message reaches the notice band.
void RoomWindow::showState(room::CallFollower::State, const QString& message) {
    showNotice(message);
}

void RoomWindow::showOnScreen() {
    screenChoice().place();
    showFullScreen();
}

void RoomWindow::closeEvent(QCloseEvent* event) {
    // The room's only window: closing it ends the program.
    event->accept();
}
