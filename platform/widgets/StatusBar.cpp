/*
 * Lays the panels out afresh at each query. panelWidths starts from each panel's set width and
 * gives the bar's spare width to growing panels in order. panelRect adds up the widths to the left
 * of a panel and lets a stretching panel reach the bar's right edge. Painting and tooltips both go
 * through shownText, which cuts the text to the area one pixel inside the panel, so a tooltip
 * appears only over a panel whose text is cut.
 */
#include "platform/widgets/StatusBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

QString oneLine(QString text) {
    return text.replace(u'\n', u' ');
}

} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

void StatusBar::setBackground(const QColor& color) {
    background = color;
    update();
}

int StatusBar::addPanel(const StatusPanel& panel) {
    panels.push_back(panel);
    update();
    // The returned index is the one that setPanelText and the other accessors take.
    return int(panels.size()) - 1;
}

void StatusBar::setPanelText(int index, const QString& text) {
    // at() throws std::out_of_range on an index outside the panels.
    StatusPanel& panel = panels.at(size_t(index));
    if (panel.text == text)
        return;
    panel.text = text;
    // A growing panel moves the panels after it.
    if (panel.growToText)
        update();
    else
        update(panelRect(index));
}

std::vector<int> StatusBar::panelWidths() const {
    std::vector<int> widths;
    int spare = width();
    for (const StatusPanel& panel : panels) {
        widths.push_back(panel.width);
        spare -= panel.width;
    }
    // For example, in a bar 300 wide with panels of 100 and 50 the spare width is 150. A growing
    // first panel that wants 180 gets 80 more, which leaves 70 for growing panels after it.
    for (size_t i = 0; i < panels.size() && spare > 0; ++i) {
        const StatusPanel& panel = panels[i];
        if (!panel.growToText)
            continue;
        // The text area leaves one pixel on either side.
        const int wanted =
            int(std::ceil(QFontMetricsF(panel.font).horizontalAdvance(oneLine(panel.text)))) + 2;
        // A panel never shrinks below its set width. The loop condition keeps spare above zero, so
        // the clamp bounds are in order.
        const int grown = std::clamp(wanted - panel.width, 0, spare);
        widths[i] += grown;
        spare -= grown;
    }
    return widths;
}

QRect StatusBar::panelRect(int index) const {
    const std::vector<int> widths = panelWidths();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += widths.at(size_t(i));
    const StatusPanel& panel = panels.at(size_t(index));
    const int width = widths[size_t(index)];
    // A stretching panel keeps at least its own width even when the bar is narrower.
    return QRect(left, 0, panel.stretch ? std::max(width, this->width() - left) : width, height());
}

int StatusBar::panelAt(QPoint pos) const {
    for (int i = 0; i < panelCount(); ++i)
        if (panelRect(i).contains(pos))
            return i;
    return -1;
}

QString StatusBar::shownText(int index) const {
    const StatusPanel& panel = panels.at(size_t(index));
    return QFontMetrics(panel.font)
        .elidedText(oneLine(panel.text), Qt::ElideRight, textArea(index).width());
}

QString StatusBar::panelToolTip(int index) const {
    const QString& text = panels.at(size_t(index)).text;
    // The tooltip is empty when the text is shown whole.
    return shownText(index) == text ? QString() : text;
}

QRect StatusBar::textArea(int index) const {
    return panelRect(index).adjusted(1, 0, -1, 0);
}

bool StatusBar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = panelAt(help->pos());
    const QString tip = index < 0 ? QString() : panelToolTip(index);
    // With no tip, any tooltip that is showing is hidden and the event is ignored.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // Passing the panel's rectangle makes the tip vanish once the mouse leaves that panel.
        QToolTip::showText(help->globalPos(), tip, this, panelRect(index));
    }
    // The event counts as handled in both cases, so QWidget never shows the bar's own tooltip.
    return true;
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background);
    for (int i = 0; i < panelCount(); ++i) {
        const StatusPanel& panel = panels[size_t(i)];
        if (panel.text.isEmpty())
            continue;
        const QRect area = textArea(i);
        painter.setFont(panel.font);
        painter.setPen(panel.color);
        painter.save();
        // Clipping keeps overhanging glyphs inside their own panel.
        painter.setClipRect(area);
        painter.drawText(area, int(panel.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         shownText(i));
        painter.restore();
    }
}
