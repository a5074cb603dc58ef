/*
 * Paints the text as fitText lays it out. The font shrinks from its own pixel size down to the
 * size at which two lines fill the height, and then the text wraps onto two lines. Both size hints
 * give zero width, so the text never widens the label.
 */
#include "platform/widgets/FitLabel.h"

#include <QPainter>

namespace {

// The largest pixel size, up to the font's own, at which two lines fit the height.
int twoLineSize(const QFont& font, int height) {
    QFont candidate = font;
    int size = font.pixelSize();
    // The size stops at 1 when even that is too tall. For example, a label 40 pixels high keeps
    // the first size, counting down, whose line height is at most 20.
    for (; size > 1; --size) {
        candidate.setPixelSize(size);
        if (2 * QFontMetrics(candidate).height() <= height)
            break;
    }
    return size;
}

} // namespace

QSize FitLabel::sizeHint() const {
    return QSize(0, QLabel::sizeHint().height());
}

QSize FitLabel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

FittedText FitLabel::fitted() const {
    QFont base = font();
    // A font sized in points is given its pixel size, so the size search and fitText both count in
    // pixels.
    if (base.pixelSize() <= 0)
        base.setPixelSize(QFontInfo(base).pixelSize());
    const QRect area = contentsRect();
    return fitText(text(), base, area.width(), twoLineSize(base, area.height()));
}

void FitLabel::paintEvent(QPaintEvent*) {
    const FittedText shown = fitted();
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), shown.lines.join(u'\n'));
}
