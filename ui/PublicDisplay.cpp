/*
 * Builds the waiting-room window as one vertical column of bands and drives their texts: a top
 * band holding a picture or a notice, the Arabic caption, the number band, the desk line, the
 * clock band and the analysis band. The number band's layout is shared. It is created by fill(),
 * then the recent-calls strip and any waiting view are inserted into it, so createNumberBand must
 * run before addRecentCallsStrip and setWaitingView. showTicket writes the caption, number and
 * analysis and repaints at once. showWaiting blanks them and swaps the number for the waiting view
 * until the next showTicket. withdrawTicket blanks the number only when it still shows that call.
 */
#include "ui/PublicDisplay.h"

#include "ui/DisplayScreen.h"
#include "ui/RecentCallsStrip.h"

#include "platform/widgets/Colors.h"
#include "platform/widgets/DigitalClock.h"
#include "platform/widgets/EmptyTitle.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowLook.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int numberColour = 455423; // RGB 255,242,6
constexpr int analysisBandColour = 5648930;
constexpr int analysisLabelColour = 8404992; // RGB 0,64,128
constexpr int clockColour = 255;             // red
// The smallest pixel size LineFitLabel may shrink the ticket number to before cutting it.
constexpr int numberSmallestPixels = 48;
// Restored by showTicket, because showWaiting empties the caption.
const QString numberCaption = QStringLiteral("التذكرة رقم");

// A widget of the window under its object name.
template <class Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A height of zero or less leaves the band free to grow. The number band uses 0, and it is the
// column's only stretching band.
QWidget* band(QWidget* parent, const char* name, int height, int colour) {
    auto* panel = named(new QWidget(parent), name);
    fillBackground(panel, winColor(colour));
    if (height > 0)
        panel->setFixedHeight(height);
    return panel;
}

// Letters drawn by a fallback face (Arabic in a Latin face) make the line as deep as that face's
// descent, which would lift the caption off the bottom of its band; keep the baseline where the
// label's own face puts it.
void keepBaseline(QLabel* label) {
    QTextLayout text(label->text(), label->font());
    text.beginLayout();
    const QTextLine line = text.createLine();
    text.endLayout();
    // extra is the rounded-up descent of the laid-out line minus the label font's own descent. For
    // example, a line descent of 14.2 against a font descent of 12 gives 15 - 12 = 3, so the
    // bottom margin becomes -3.
    const int extra = qCeil(line.descent()) - QFontMetrics(label->font()).descent();
    if (extra > 0) {
        // A negative margin lets the text rect reach below the label; drawing is still clipped.
        label->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
        label->setContentsMargins(0, 0, 0, -extra);
    }
}

// A child that fills its panel.
void fill(QWidget* panel, QWidget* child) {
    // Creates the panel's layout with no margins or spacing. Later code reaches this same layout
    // through panel->layout() and casts it to QBoxLayout.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

} // namespace

// The Qt::Window flag makes the display a separate top-level window even when it has a parent.
PublicDisplay::PublicDisplay(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QString());
    keepTitleEmpty(this);
    setFont(pixelFont(QStringLiteral("Tahoma"), 11));
    fillBackground(this, winColor(colors::windowTeal));
    // The fixed size is what the window returns to when it is un-maximized.
    resize(1023, 623);
    setWindowState(Qt::WindowMaximized);

    const QPixmap emblem(QStringLiteral(":/images/emblem50x56.png"));
    // If the resource fails to load, the window keeps the default icon and the clock band shows no
    // emblem.
    if (!emblem.isNull())
        setWindowIcon(emblem);

    createCaptionBands();
    createNumberBand();
    createClockBand(emblem);
    createAnalysisBand();
    createDeskBand();

    // Only the number band has a stretch. The others keep a fixed height (129, 77, 62 and 75 px)
    // or their label's size, so all extra height goes to the number.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBand);
    column->addWidget(ticketCaption);
    column->addWidget(numberBand, 1);
    column->addWidget(deskLabel);
    column->addWidget(clockBand);
    column->addWidget(analysisBand);
}

void PublicDisplay::createCaptionBands() {
    topBand = band(this, "topBand", 129, colors::windowTeal);
    topPicture = named(new QLabel(topBand), "topPicture");
    topPicture->setAlignment(Qt::AlignCenter);
    fill(topBand, topPicture);
    noticeLabel = named(new LineFitLabel(topBand), "notice");
    noticeLabel->setAlignment(Qt::AlignCenter);
    noticeLabel->setFont(pixelFont(QStringLiteral("Calibri"), 34, true));
    fillBackground(noticeLabel, winColor(clockColour));
    setTextColor(noticeLabel, Qt::white);
    noticeLabel->hide();
    // The notice shares the top band's layout with the picture. showNotice shows exactly one of
    // the two.
    topBand->layout()->addWidget(noticeLabel);

    ticketCaption = named(new QLabel(numberCaption, this), "ticketCaption");
    ticketCaption->setFixedHeight(77);
    ticketCaption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    ticketCaption->setFont(pixelFont(QStringLiteral("Calibri"), 57));
    setTextColor(ticketCaption, Qt::white);
    // Must come after the text and font are set, since it lays out and measures that text.
    keepBaseline(ticketCaption);
}

void PublicDisplay::createNumberBand() {
    numberBand = band(this, "numberBand", 0, colors::windowTeal);
    // Six digits fit beside the recent calls on a small screen: drawn smaller rather than cut.
    numberLabel = named(new LineFitLabel(numberBand, numberSmallestPixels), "numberLabel");
    numberLabel->setText(QStringLiteral("0"));
    numberLabel->setAlignment(Qt::AlignCenter);
    numberLabel->setFont(pixelFont(QStringLiteral("Tahoma"), 280));
    setTextColor(numberLabel, winColor(numberColour));
    fill(numberBand, numberLabel);
    // This needs the layout fill() just made: addRecentCallsStrip turns it horizontal and adds the
    // strip.
    addRecentCallsStrip(RecentCallsStrip::rowCount);
    screenPlacement = new DisplayScreen(this);
}

void PublicDisplay::createDeskBand() {
    deskLabel = named(new LineFitLabel(this), "deskLabel");
    deskLabel->setAlignment(Qt::AlignCenter);
    deskLabel->setFont(pixelFont(QStringLiteral("Calibri"), 64, true));
    setTextColor(deskLabel, Qt::white);
    // Hidden until showDesk receives a desk, so the column has no desk line by default.
    deskLabel->hide();
}

void PublicDisplay::createClockBand(const QPixmap& emblem) {
    clockBand = band(this, "clockBand", 62, colors::windowTeal);
    // The clock sits at a fixed place, a pixel above the band's top edge, outside any layout.
    clock = named(new DigitalClock(clockBand), "clock");
    clock->setGeometry(8, -1, 203, 65);
    clock->setFont(pixelFont(QStringLiteral("Calibri"), 48));
    fillBackground(clock, winColor(clockColour));
    setTextColor(clock, Qt::white);
    emblemImage = named(new QLabel(clockBand), "emblemImage");
    emblemImage->setFixedSize(63, 62);
    emblemImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!emblem.isNull())
        emblemImage->setPixmap(emblem);
    // The stretch pushes the emblem to the right edge. The clock is placed by hand and stays
    // outside this layout.
    auto* clockRow = new QHBoxLayout(clockBand);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->addStretch();
    clockRow->addWidget(emblemImage);
}

void PublicDisplay::createAnalysisBand() {
    analysisBand = band(this, "analysisBand", 75, analysisBandColour);
    analysisLabel = named(new FitLabel(analysisBand), "analysisLabel");
    analysisLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    analysisLabel->setFont(pixelFont(QStringLiteral("Calibri"), 53, true));
    fillBackground(analysisLabel, winColor(analysisLabelColour));
    setTextColor(analysisLabel, Qt::white);
    fill(analysisBand, analysisLabel);
}

void PublicDisplay::addRecentCallsStrip(int rows) {
    recentCalls = named(new RecentCallsStrip(numberBand, rows), "recentCalls");
    // Starts hidden, and a hidden widget takes no room in the row, so the number gets the whole
    // band until the strip is shown.
    recentCalls->hide();
    // Beside the number, not under it: the number keeps its band's height and its size.
    auto* row = static_cast<QBoxLayout*>(numberBand->layout());
    // Turns the vertical layout from fill() into a row. With stretches 7 and 3, the number and the
    // strip split the spare width roughly 70/30.
    row->setDirection(QBoxLayout::LeftToRight);
    row->addWidget(recentCalls, 3);
    row->setStretchFactor(numberLabel, 7);
}

void PublicDisplay::setRecentCallRows(int rows) {
    // isHidden() reflects only an explicit hide, so the strip's on/off choice carries over even
    // while the display window itself is hidden.
    const bool shown = !recentCalls->isHidden();
    // Deleting the strip removes it from the number band's layout. The new strip is appended at
    // the end with its stretch set again.
    delete recentCalls;
    addRecentCallsStrip(rows);
    recentCalls->setVisible(shown);
}

void PublicDisplay::showDesk(const QString& desk) {
    // For example, desk "3" gives "Poste : 3". An empty desk clears and hides the line.
    deskLabel->setText(desk.isEmpty() ? QString() : QStringLiteral("Poste : %1").arg(desk));
    deskLabel->setVisible(!desk.isEmpty());
}

void PublicDisplay::showNotice(const QString& text) {
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
    topPicture->setVisible(text.isEmpty());
}

QString PublicDisplay::shownDesk() const {
    return deskLabel->text();
}

QString PublicDisplay::shownNotice() const {
    return noticeLabel->text();
}

void PublicDisplay::closeEvent(QCloseEvent* event) {
    // Closing only hides: the labels and their texts stay for the next showing.
    event->accept();
    hide();
    emit closed();
}

void PublicDisplay::setWaitingView(QWidget* view) {
    // Deleting the previous view removes it from the layout before the new one is inserted.
    delete waitingView;
    waitingView = view;
    view->setParent(numberBand);
    view->hide();
    // Inserted before the number with the same stretch of 7, and hidden until showWaiting. Hidden
    // widgets take no room, so the number keeps the band.
    static_cast<QBoxLayout*>(numberBand->layout())->insertWidget(0, view, 7);
}

void PublicDisplay::showWaiting() {
    numberLabel->setText(QString());
    analysisLabel->setText(QString());
    showDesk(QString());
    // The caption's band keeps its height: nothing else moves.
    ticketCaption->setText(QString());
    // Without a waiting view, the number label stays visible but empty.
    if (waitingView) {
        numberLabel->hide();
        waitingView->show();
    }
}

bool PublicDisplay::waitingShown() const {
    return waitingView && !waitingView->isHidden();
}

void PublicDisplay::showTicket(const QString& ticket, const QString& analysis) {
    if (waitingView && !waitingView->isHidden()) {
        waitingView->hide();
        numberLabel->show();
    }
    ticketCaption->setText(numberCaption);
    numberLabel->setText(ticket);
    analysisLabel->setText(analysis);
    // repaint() paints synchronously instead of waiting for the event loop, so the number appears
    // before any blocking work that follows.
    numberLabel->repaint();
}

void PublicDisplay::withdrawTicket(const QString& ticket, const QString& analysis) {
    // The tiles and the display may write the ticket with different blanks.
    if (numberLabel->text().simplified() == ticket.simplified() &&
        analysisLabel->text() == analysis)
        showTicket(QString(), QString());
    // The strip drops the call even when the big number has already moved on to another ticket.
    recentCalls->removeCall(ticket, analysis);
}

QString PublicDisplay::shownTicket() const {
    return numberLabel->text();
}

QString PublicDisplay::shownAnalysis() const {
    return analysisLabel->text();
}
