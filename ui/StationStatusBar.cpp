/*
 * Builds the main window's status bar from eight panels and three labels that float over its right
 * end. The panels are added in a fixed order, so their indexes match the constants in the header:
 * 4 for the station name, 6 for the address and 7 for the message. Every message passes through
 * putMessage, which sets the message panel, keeps the lasting flag and adds a timed entry to the
 * MessageLog that the click list reads. placeIndicators lays the floating labels out again after
 * each change of their text and on every resize.
 */
#include "ui/StationStatusBar.h"

#include "platform/widgets/Colors.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowLook.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

// Keep the order of the addPanel calls: messagePanel, stationNamePanel and addressPanel are
// indexes into it.
StationStatusBar::StationStatusBar(QWidget* parent) : StatusBar(parent) {
    setBackground(winColor(colors::windowTeal));
    setFont(pixelFont(QStringLiteral("Tahoma"), 11, false));
    const QFont calibri13 = calibriBold(13);
    const QFont tahomaBold = pixelFont(QStringLiteral("Tahoma"), 11, true);
    const QFont tahoma = pixelFont(QStringLiteral("Tahoma"), 11, false);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centre = Qt::AlignHCenter;
    addPanel({QStringLiteral("Utilisateur"), 60, left, calibri13, Qt::white});
    addPanel({QStringLiteral("Admin"), 80, centre, calibri13, winColor(colors::adminText)});
    addPanel({QStringLiteral("Poste de Travail "), 100, left, calibri13, Qt::white});
    addPanel({QStringLiteral("SERVEUR"), 80, centre, tahomaBold, winColor(colors::serverText)});
    // Line 1 of the station file: the station's own name, in the style of the panels before it,
    // shown whole while the bar has room.
    addPanel({QString(), 100, left, calibri13, Qt::white, false, true});
    addPanel({QStringLiteral("IP"), 20, left, tahomaBold, Qt::white});
    addPanel({QString(), 120, left, tahoma, QColor(0, 255, 255)});
    // What failed last, in amber so that it is noticed.
    addPanel({QString(), 50, left, tahomaBold, winColor(colors::orangeCaption), true});
    // These labels are children of the bar, not panels. Each stays hidden until its show method
    // first runs, and placeIndicators positions it.
    onlineIndicator = new QLabel(this);
    onlineIndicator->setObjectName(QStringLiteral("onlineIndicator"));
    onlineIndicator->setFont(tahomaBold);
    onlineIndicator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    onlineIndicator->hide();
    journalIndicator = new QLabel(this);
    journalIndicator->setObjectName(QStringLiteral("journalIndicator"));
    journalIndicator->setFont(tahomaBold);
    journalIndicator->setAlignment(Qt::AlignCenter);
    journalIndicator->setStyleSheet(QStringLiteral("color: white; background: #c0392b;"));
    journalIndicator->hide();
    roomIndicator = new QLabel(this);
    roomIndicator->setObjectName(QStringLiteral("roomIndicator"));
    roomIndicator->setFont(tahomaBold);
    roomIndicator->setAlignment(Qt::AlignCenter);
    roomIndicator->hide();
}

void StationStatusBar::showRoomState(const QString& text) {
    roomIndicator->setText(text);
    roomIndicator->setToolTip(text);
    // The text turns red-orange when it ends in "hors ligne" and is white otherwise. An empty text
    // hides the label, and the label is placed again because its width follows its text.
    const bool offline = text.endsWith(QLatin1String("hors ligne"));
    roomIndicator->setStyleSheet(
        QStringLiteral("color: %1; background: %2;")
            .arg(offline ? QStringLiteral("#ff5a3c") : QStringLiteral("#ffffff"),
                 winColor(colors::windowTeal).name()));
    roomIndicator->setVisible(!text.isEmpty());
    placeIndicators();
}

QString StationStatusBar::roomState() const {
    // Empty whenever the label is not visible, whatever text it still holds.
    return roomIndicator->isVisible() ? roomIndicator->text() : QString();
}

// A message lasts only when it has text. Every call adds an entry with the current time to the
// log, an empty text included.
void StationStatusBar::putMessage(const QString& text, bool lasts) {
    setPanelText(messagePanel, text);
    lasting = lasts && !text.isEmpty();
    log.add(QDateTime::currentDateTime(), text);
}

void StationStatusBar::showMessage(const QString& text) {
    // An empty text leaves a lasting message in place, while any non-empty text replaces it and
    // clears the flag. For example, after showLastingMessage("A"), showMessage("") keeps "A", and
    // showMessage("B") shows "B", which does not last.
    if (text.isEmpty() && lasting)
        return;
    putMessage(text, false);
}

void StationStatusBar::showLastingMessage(const QString& text) {
    putMessage(text, true);
}

void StationStatusBar::dismissMessage() {
    putMessage(QString(), false);
}

void StationStatusBar::mousePressEvent(QMouseEvent* event) {
    // Only a left click on the message panel is taken here; every other press goes to StatusBar.
    if (event->button() == Qt::LeftButton && panelAt(event->position().toPoint()) == messagePanel) {
        showMessageList();
        event->accept();
        return;
    }
    StatusBar::mousePressEvent(event);
}

void StationStatusBar::showMessageList() {
    // The menu deletes itself when it closes. An empty log shows one disabled line, and "Effacer"
    // is enabled only while the panel has text.
    auto* list = new QMenu(this);
    list->setObjectName(QStringLiteral("messageList"));
    list->setAttribute(Qt::WA_DeleteOnClose);
    if (log.entries().empty())
        list->addAction(QStringLiteral("Aucun message aujourd'hui"))->setEnabled(false);
    for (const MessageLog::Entry& entry : log.entries())
        list->addAction(entry.at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                        entry.text);
    list->addSeparator();
    QAction* dismiss = list->addAction(QStringLiteral("Effacer le message"));
    dismiss->setEnabled(!message().isEmpty());
    connect(dismiss, &QAction::triggered, this, &StationStatusBar::dismissMessage);
    // Above the bar, from the message panel's left edge.
    const QPoint corner = mapToGlobal(panelRect(messagePanel).topLeft());
    // Shifted up by the menu's own height, so that its bottom edge meets the top of the message
    // panel.
    list->popup(corner - QPoint(0, list->sizeHint().height()));
}

void StationStatusBar::showOnline(bool online) {
    // Once called, the indicator stays shown: only its text and colour change after that.
    onlineIndicator->setText(online ? QStringLiteral("● En ligne")
                                    : QStringLiteral("● Hors ligne"));
    onlineIndicator->setStyleSheet(
        QStringLiteral("color: %1; background: %2;")
            .arg(online ? QStringLiteral("#9eff3e") : QStringLiteral("#ff5a3c"),
                 winColor(colors::windowTeal).name()));
    onlineIndicator->show();
    placeIndicators();
}

void StationStatusBar::showJournalFailure(const QString& failure) {
    // The failure is logged only when the indicator goes from hidden to shown, so a failure that
    // repeats adds just one entry.
    if (!failure.isEmpty() && journalIndicator->isHidden())
        log.add(QDateTime::currentDateTime(),
                QStringLiteral("Journal des appels non écrit : ") + failure);
    // The whole text is the tooltip; the label shows as much of it as fits.
    journalIndicator->setToolTip(failure.isEmpty()
                                     ? QString()
                                     : QStringLiteral("Journal des appels non écrit : ") + failure);
    journalIndicator->setVisible(!failure.isEmpty());
    placeIndicators();
}

void StationStatusBar::resizeEvent(QResizeEvent* event) {
    StatusBar::resizeEvent(event);
    placeIndicators();
}

void StationStatusBar::placeIndicators() {
    // For a bar 800 wide, the online label spans 720 to 800. A journal text 300 wide takes
    // min(308, 400) = 308, so it spans 412 to 720 and is cut to 300. The room label then ends at
    // 412, or at 720 when the journal label is hidden, and is at most a third of the bar wide. The
    // journal label's text comes from its tooltip, which holds the whole failure.
    onlineIndicator->setGeometry(width() - 80, 0, 80, height());
    // Left of the online indicator, as wide as its text up to half the bar.
    const QString text = journalIndicator->toolTip();
    const QFontMetrics metrics = journalIndicator->fontMetrics();
    const int padding = 8;
    const int right = onlineIndicator->isVisible() ? onlineIndicator->x() : width();
    const int shown = std::min(metrics.horizontalAdvance(text) + padding, width() / 2);
    journalIndicator->setGeometry(right - shown, 0, shown, height());
    journalIndicator->setText(metrics.elidedText(text, Qt::ElideRight, shown - padding));
    const int roomRight = journalIndicator->isVisible() ? journalIndicator->x() : right;
    const int roomWidth =
        std::min(roomIndicator->fontMetrics().horizontalAdvance(roomIndicator->text()) + padding,
                 width() / 3);
    roomIndicator->setGeometry(roomRight - roomWidth, 0, roomWidth, height());
}
