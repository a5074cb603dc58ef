/*
 * Shows the last calls, newest on top, in a number of rows fixed at construction. Each row has a
 * ticket number and an analysis, plus a desk line only where the call has one. The list `calls` is
 * the only data: addCall, setCalls and removeCall change it and then redraw every row through
 * showCalls, which first resizes the number column in shareRows. A new newest call starts a
 * timer-driven blink of the top number, and each step repaints at once. Rows past the end of the
 * list stay in place but show no text.
 */
#include "ui/RecentCallsStrip.h"

#include "platform/widgets/Colors.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/LineFitLabel.h"
#include "platform/widgets/WindowLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int stripColour = 5648930; // RGB 34,50,86, as the analysis band
constexpr int numberColour = 455423; // RGB 255,242,6, as the main number

// The widest ticket the column keeps room for even when the shown ones are shorter, so that the
// texts beside do not jump from row to row; wider tickets widen it, up to half the row.
const QString usualTicket = QStringLiteral("0000");

QLabel* rowLabel(QWidget* parent, const QFont& font, Qt::Alignment alignment) {
    // Long texts are drawn smaller, then cut, in the room there is instead of widening the strip.
    auto* label = new LineFitLabel(parent);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

} // namespace

RecentCallsStrip::RecentCallsStrip(QWidget* parent, int rowsShown)
    : QWidget(parent), rows(rowsShown) {
    // The window's teal between the rows.
    fillBackground(this, winColor(colors::windowTeal));
    auto* column = new QVBoxLayout(this);
    // The 6 px left margin separates the strip from the big number beside it.
    column->setContentsMargins(6, 0, 0, 0);
    column->setSpacing(6);
    const QFont numberFont = pixelFont(QStringLiteral("Tahoma"), 64, true);
    const QFont analysisFont = pixelFont(QStringLiteral("Calibri"), 30, true);
    const QFont deskFont = pixelFont(QStringLiteral("Calibri"), 26);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QWidget(this);
        fillBackground(row, winColor(stripColour));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(12);
        QLabel* number = rowLabel(row, numberFont, Qt::AlignLeft | Qt::AlignVCenter);
        setTextColor(number, winColor(numberColour));
        QLabel* analysis = rowLabel(row, analysisFont, Qt::AlignLeft | Qt::AlignVCenter);
        setTextColor(analysis, Qt::white);
        // The desk goes under the analysis, and only where there is one.
        QLabel* desk = rowLabel(row, deskFont, Qt::AlignLeft | Qt::AlignVCenter);
        setTextColor(desk, winColor(numberColour));
        desk->hide();
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        texts->addWidget(analysis);
        texts->addWidget(desk);
        line->addWidget(number, 2);
        line->addLayout(texts, 3);
        // The lines, numbers, analyses and desks lists run in parallel, one entry per row, indexed
        // by row number.
        lines << line;
        column->addWidget(row, 1);
        numbers << number;
        analyses << analysis;
        desks << desk;
    }
    blink = new QTimer(this);
    blink->setInterval(blinkIntervalMs);
    connect(blink, &QTimer::timeout, this, &RecentCallsStrip::blinkStep);
}

void RecentCallsStrip::addCall(const QString& ticket, const QString& analysis) {
    // Calling the current newest call again changes nothing and does not restart the blink.
    if (!calls.isEmpty() && calls.first().ticket == ticket && calls.first().analysis == analysis)
        return;
    calls.prepend({ticket, analysis, QString()});
    // The list is capped at the row count. For example, with 3 rows, a fourth call drops the
    // oldest.
    if (calls.size() > rows)
        calls.removeLast();
    startBlinking();
}

void RecentCallsStrip::removeCall(const QString& ticket, const QString& analysis) {
    // Tickets are compared with blanks normalised, as the display does. removeIf drops every
    // match, and the rows are redrawn only if something was removed, with no blink.
    const auto same = [&](const Call& call) {
        return call.ticket.simplified() == ticket.simplified() && call.analysis == analysis;
    };
    if (calls.removeIf(same) > 0)
        showCalls();
}

void RecentCallsStrip::setCalls(const QList<Call>& newestFirst) {
    // The blink starts only when the incoming newest call differs from the current one. An empty
    // new list just redraws, blanking every row.
    const bool newNewest = !newestFirst.isEmpty() &&
                           (calls.isEmpty() || calls.first().ticket != newestFirst.first().ticket ||
                            calls.first().analysis != newestFirst.first().analysis);
    calls = newestFirst.mid(0, rows);
    if (newNewest)
        startBlinking();
    else
        showCalls();
}

void RecentCallsStrip::startBlinking() {
    // Resetting the count means a call that arrives mid-blink gets the full number of toggles
    // again.
    blinkLeft = blinkToggles;
    showCalls();
    blink->start();
}

void RecentCallsStrip::blinkStep() {
    // Counts down to zero and stops the timer there. A stray tick at zero only redraws.
    if (blinkLeft > 0)
        --blinkLeft;
    if (blinkLeft == 0)
        blink->stop();
    showCalls();
    // Drawn at once: the announcement that follows a call blocks the event loop.
    if (!numbers.isEmpty())
        numbers.first()->repaint();
}

QStringList RecentCallsStrip::tickets() const {
    QStringList list;
    for (const Call& call : calls)
        list << call.ticket;
    return list;
}

void RecentCallsStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number column's share depends on the row width, so it is recomputed on every resize.
    showCalls();
}

void RecentCallsStrip::shareRows() {
    if (numbers.isEmpty())
        return;
    const QFontMetrics metrics(numbers.first()->font());
    int numberWidth = metrics.horizontalAdvance(usualTicket);
    for (const Call& call : calls)
        numberWidth = std::max(numberWidth, metrics.horizontalAdvance(call.ticket.simplified()));
    const QBoxLayout* first = lines.first();
    const QMargins margins = first->contentsMargins();
    const int rowWidth = std::max(2, numbers.first()->parentWidget()->width() - margins.left() -
                                         margins.right() - first->spacing());
    // For example, if "0000" measures 120 px, a call of "12345" measures 150 px and a row's inner
    // width is 364 px, the number gets min(150, 182) = 150 and the texts get 214. The floor of 2
    // keeps the half at least 1.
    numberWidth = std::min(numberWidth, rowWidth / 2);
    for (QBoxLayout* line : lines) {
        // Stretch 0 is the number label and stretch 1 is the analysis/desk column. They are used
        // as proportions of the row's width.
        line->setStretch(0, numberWidth);
        line->setStretch(1, rowWidth - numberWidth);
    }
}

void RecentCallsStrip::showCalls() {
    shareRows();
    for (int i = 0; i < rows; ++i) {
        // Rows past the list's end get empty texts and a hidden desk line.
        const bool filled = i < calls.size();
        QLabel* number = numbers[i];
        QLabel* analysis = analyses[i];
        // The blinking number is drawn in the row's colour when off, so nothing moves.
        const bool off = i == 0 && !newestShown();
        setTextColor(number, winColor(off ? stripColour : numberColour));
        number->setText(filled ? calls[i].ticket : QString());
        analysis->setText(filled ? calls[i].analysis : QString());
        QLabel* desk = desks[i];
        const QString deskText = filled && !calls[i].desk.isEmpty()
                                     ? QStringLiteral("Poste : %1").arg(calls[i].desk)
                                     : QString();
        // An empty desk line is hidden, so the analysis has the row's full height to itself.
        desk->setVisible(!deskText.isEmpty());
        desk->setText(deskText);
    }
}
