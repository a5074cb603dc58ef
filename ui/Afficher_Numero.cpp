#include "ui/Afficher_Numero.h"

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
constexpr int numberSmallestPixels = 48;
const QString numberCaption = QStringLiteral("التذكرة رقم");

// A widget of the window under its window definition name.
template <class Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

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
    const int extra = qCeil(line.descent()) - QFontMetrics(label->font()).descent();
    if (extra > 0) {
        // A negative margin lets the text rect reach below the label; drawing is still clipped.
        label->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
        label->setContentsMargins(0, 0, 0, -extra);
    }
}

// A child that fills its panel.
void fill(QWidget* panel, QWidget* child) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

} // namespace

TFAfficher_Numero::TFAfficher_Numero(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QString());
    keepTitleEmpty(this);
    setFont(pixelFont(QStringLiteral("Tahoma"), 11));
    fillBackground(this, winColor(colors::windowTeal));
    resize(1023, 623);
    setWindowState(Qt::WindowMaximized);

    const QPixmap emblem(QStringLiteral(":/images/emblem50x56.png"));
    if (!emblem.isNull())
        setWindowIcon(emblem);

    createCaptionBands();
    createNumberBand();
    createClockBand(emblem);
    createAnalysisBand();
    createDeskBand();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel2);
    column->addWidget(cxLabel1);
    column->addWidget(Panel1, 1);
    column->addWidget(deskLabel);
    column->addWidget(Panel4);
    column->addWidget(Panel3);
}

void TFAfficher_Numero::createCaptionBands() {
    Panel2 = band(this, "Panel2", 129, colors::windowTeal);
    Image2 = named(new QLabel(Panel2), "Image2");
    Image2->setAlignment(Qt::AlignCenter);
    fill(Panel2, Image2);
    noticeLabel = named(new LineFitLabel(Panel2), "notice");
    noticeLabel->setAlignment(Qt::AlignCenter);
    noticeLabel->setFont(pixelFont(QStringLiteral("Calibri"), 34, true));
    fillBackground(noticeLabel, winColor(clockColour));
    setTextColor(noticeLabel, Qt::white);
    noticeLabel->hide();
    Panel2->layout()->addWidget(noticeLabel);

    cxLabel1 = named(new QLabel(numberCaption, this), "cxLabel1");
    cxLabel1->setFixedHeight(77);
    cxLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    cxLabel1->setFont(pixelFont(QStringLiteral("Calibri"), 57));
    setTextColor(cxLabel1, Qt::white);
    keepBaseline(cxLabel1);
}

void TFAfficher_Numero::createNumberBand() {
    Panel1 = band(this, "Panel1", 0, colors::windowTeal);
    // Six digits fit beside the recent calls on a small screen: drawn smaller rather than cut.
    Label1 = named(new LineFitLabel(Panel1, numberSmallestPixels), "Label1");
    Label1->setText(QStringLiteral("0"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(pixelFont(QStringLiteral("Tahoma"), 280));
    setTextColor(Label1, winColor(numberColour));
    fill(Panel1, Label1);
    addRecentCallsStrip(RecentCallsStrip::rowCount);
    screenPlacement = new DisplayScreen(this);
}

void TFAfficher_Numero::createDeskBand() {
    deskLabel = named(new LineFitLabel(this), "deskLabel");
    deskLabel->setAlignment(Qt::AlignCenter);
    deskLabel->setFont(pixelFont(QStringLiteral("Calibri"), 64, true));
    setTextColor(deskLabel, Qt::white);
    deskLabel->hide();
}

void TFAfficher_Numero::createClockBand(const QPixmap& emblem) {
    Panel4 = band(this, "Panel4", 62, colors::windowTeal);
    // The clock sits at a fixed place, a pixel above the band's top edge, outside any layout.
    ElClock1 = named(new DigitalClock(Panel4), "ElClock1");
    ElClock1->setGeometry(8, -1, 203, 65);
    ElClock1->setFont(pixelFont(QStringLiteral("Calibri"), 48));
    fillBackground(ElClock1, winColor(clockColour));
    setTextColor(ElClock1, Qt::white);
    Image1 = named(new QLabel(Panel4), "Image1");
    Image1->setFixedSize(63, 62);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!emblem.isNull())
        Image1->setPixmap(emblem);
    auto* clockRow = new QHBoxLayout(Panel4);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->addStretch();
    clockRow->addWidget(Image1);
}

void TFAfficher_Numero::createAnalysisBand() {
    Panel3 = band(this, "Panel3", 75, analysisBandColour);
    Label3 = named(new FitLabel(Panel3), "Label3");
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setFont(pixelFont(QStringLiteral("Calibri"), 53, true));
    fillBackground(Label3, winColor(analysisLabelColour));
    setTextColor(Label3, Qt::white);
    fill(Panel3, Label3);
}

void TFAfficher_Numero::addRecentCallsStrip(int rows) {
    recentCalls = named(new RecentCallsStrip(Panel1, rows), "recentCalls");
    recentCalls->hide();
    // Beside the number, not under it: the number keeps its band's height and its size.
    auto* row = static_cast<QBoxLayout*>(Panel1->layout());
    row->setDirection(QBoxLayout::LeftToRight);
    row->addWidget(recentCalls, 3);
    row->setStretchFactor(Label1, 7);
}

void TFAfficher_Numero::setRecentCallRows(int rows) {
    const bool shown = !recentCalls->isHidden();
    delete recentCalls;
    addRecentCallsStrip(rows);
    recentCalls->setVisible(shown);
}

void TFAfficher_Numero::showDesk(const QString& desk) {
    deskLabel->setText(desk.isEmpty() ? QString() : QStringLiteral("Poste : %1").arg(desk));
    deskLabel->setVisible(!desk.isEmpty());
}

void TFAfficher_Numero::showNotice(const QString& text) {
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
    Image2->setVisible(text.isEmpty());
}

QString TFAfficher_Numero::shownDesk() const {
    return deskLabel->text();
}

QString TFAfficher_Numero::shownNotice() const {
    return noticeLabel->text();
}

void TFAfficher_Numero::closeEvent(QCloseEvent* event) {
    // Closing only hides: the labels and their texts stay for the next showing.
    event->accept();
    hide();
    emit FormClose();
}

void TFAfficher_Numero::setWaitingView(QWidget* view) {
    delete waitingView;
    waitingView = view;
    view->setParent(Panel1);
    view->hide();
    static_cast<QBoxLayout*>(Panel1->layout())->insertWidget(0, view, 7);
}

void TFAfficher_Numero::showWaiting() {
    Label1->setText(QString());
    Label3->setText(QString());
    showDesk(QString());
    // The caption's band keeps its height: nothing else moves.
    cxLabel1->setText(QString());
    if (waitingView) {
        Label1->hide();
        waitingView->show();
    }
}

bool TFAfficher_Numero::waitingShown() const {
    return waitingView && !waitingView->isHidden();
}

void TFAfficher_Numero::showTicket(const QString& ticket, const QString& analysis) {
    if (waitingView && !waitingView->isHidden()) {
        waitingView->hide();
        Label1->show();
    }
    cxLabel1->setText(numberCaption);
    Label1->setText(ticket);
    Label3->setText(analysis);
    Label1->repaint();
}

void TFAfficher_Numero::withdrawTicket(const QString& ticket, const QString& analysis) {
    // The tiles and the display may write the ticket with different blanks.
    if (Label1->text().simplified() == ticket.simplified() && Label3->text() == analysis)
        showTicket(QString(), QString());
    recentCalls->removeCall(ticket, analysis);
}

QString TFAfficher_Numero::shownTicket() const {
    return Label1->text();
}

QString TFAfficher_Numero::shownAnalysis() const {
    return Label3->text();
}
