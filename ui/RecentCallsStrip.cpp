#include "ui/RecentCallsStrip.h"

#include "platform/widgets/Colors.h"
#include "platform/widgets/Fonts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int stripColour = 5648930;      // RGB 34,50,86, as the analysis band
constexpr int numberColour = 455423;      // RGB 255,242,6, as the main number
constexpr int separatorColour = 10059264; // the window's teal

void colour(QWidget* widget, QPalette::ColorRole role, const QColor& value) {
    QPalette palette = widget->palette();
    palette.setColor(role, value);
    widget->setPalette(palette);
}

QLabel* rowLabel(QWidget* parent, const QFont& font, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(alignment);
    // Long analysis names are cut to the room there is instead of widening the strip.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

} // namespace

RecentCallsStrip::RecentCallsStrip(QWidget* parent) : QWidget(parent) {
    colour(this, QPalette::Window, winColor(separatorColour));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 0, 0);
    column->setSpacing(6);
    const QFont numberFont = pixelFont(QStringLiteral("Tahoma"), 64, true);
    const QFont analysisFont = pixelFont(QStringLiteral("Calibri"), 30, true);
    for (int i = 0; i < rowCount; ++i) {
        auto* row = new QWidget(this);
        colour(row, QPalette::Window, winColor(stripColour));
        row->setAutoFillBackground(true);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(12);
        QLabel* number = rowLabel(row, numberFont, Qt::AlignLeft | Qt::AlignVCenter);
        colour(number, QPalette::WindowText, winColor(numberColour));
        QLabel* analysis = rowLabel(row, analysisFont, Qt::AlignLeft | Qt::AlignVCenter);
        colour(analysis, QPalette::WindowText, Qt::white);
        line->addWidget(number, 2);
        line->addWidget(analysis, 3);
        column->addWidget(row, 1);
        numbers << number;
        analyses << analysis;
    }
    blink = new QTimer(this);
    blink->setInterval(blinkIntervalMs);
    connect(blink, &QTimer::timeout, this, &RecentCallsStrip::blinkStep);
}

void RecentCallsStrip::addCall(const QString& ticket, const QString& analysis) {
    if (!calls.isEmpty() && calls.first().ticket == ticket && calls.first().analysis == analysis)
        return;
    calls.prepend({ticket, analysis});
    if (calls.size() > rowCount)
        calls.removeLast();
    blinkLeft = blinkToggles;
    showCalls();
    blink->start();
}

void RecentCallsStrip::blinkStep() {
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
    showCalls();
}

void RecentCallsStrip::showCalls() {
    for (int i = 0; i < rowCount; ++i) {
        const bool filled = i < calls.size();
        QLabel* number = numbers[i];
        QLabel* analysis = analyses[i];
        // The blinking number is drawn in the row's colour when off, so nothing moves.
        const bool off = i == 0 && !newestShown();
        colour(number, QPalette::WindowText, winColor(off ? stripColour : numberColour));
        number->setText(filled ? calls[i].ticket : QString());
        const QString text = filled ? calls[i].analysis : QString();
        analysis->setText(
            analysis->fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, analysis->width())));
    }
}
