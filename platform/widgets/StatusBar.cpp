#include "platform/widgets/StatusBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

void StatusBar::setBackground(const QColor& colour) {
    background = colour;
    update();
}

int StatusBar::addPanel(const StatusPanel& panel) {
    panels.push_back(panel);
    update();
    return int(panels.size()) - 1;
}

void StatusBar::setPanelText(int index, const QString& text) {
    if (panels.at(size_t(index)).text == text)
        return;
    panels.at(size_t(index)).text = text;
    update(panelRect(index));
}

QRect StatusBar::panelRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels.at(size_t(i)).width;
    const StatusPanel& panel = panels.at(size_t(index));
    const int width = panel.stretch ? std::max(panel.width, this->width() - left) : panel.width;
    return QRect(left, 0, width, height());
}

int StatusBar::panelAt(QPoint pos) const {
    for (int i = 0; i < panelCount(); ++i)
        if (panelRect(i).contains(pos))
            return i;
    return -1;
}

QString StatusBar::shownText(int index) const {
    const StatusPanel& panel = panels.at(size_t(index));
    QString line = panel.text;
    line.replace(u'\n', u' ');
    return QFontMetrics(panel.font).elidedText(line, Qt::ElideRight, textArea(index).width());
}

QString StatusBar::panelToolTip(int index) const {
    const QString& text = panels.at(size_t(index)).text;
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
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this, panelRect(index));
    }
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
        painter.setClipRect(area);
        painter.drawText(area, int(panel.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         shownText(i));
        painter.restore();
    }
}
