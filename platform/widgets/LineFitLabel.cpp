/*
 * Paints the text on one line as fitLine lays it out in the contents box. The font shrinks down to
 * a floor, and then the text is cut. The Ignored horizontal policy and the zero minimum size keep
 * the label from asking for any width.
 */
#include "platform/widgets/LineFitLabel.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int readablePixels = 12;

QFont inPixels(QFont font) {
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    return font;
}

} // namespace

LineFitLabel::LineFitLabel(QWidget* parent, int smallestPixels)
    : QLabel(parent), smallest(smallestPixels) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize LineFitLabel::sizeHint() const {
    // As tall as a line at the font's own size, and no width of its own: the layout decides.
    const QMargins margins = contentsMargins();
    return QSize(0, QFontMetrics(font()).height() + margins.top() + margins.bottom());
}

QSize LineFitLabel::minimumSizeHint() const {
    return QSize(0, 0);
}

FittedText LineFitLabel::fitted() const {
    const QFont base = inPixels(font());
    // For example, with no smallest size set, a 48-pixel font gets a floor of max(12, 16) = 16,
    // and a 24-pixel font gets 12.
    const int floor = smallest > 0 ? smallest : std::max(readablePixels, base.pixelSize() / 3);
    // Capping the floor at the font's own size means a font smaller than 12 pixels is never
    // enlarged.
    return fitLine(text(), base, contentsRect().size(), std::min(floor, base.pixelSize()));
}

void LineFitLabel::paintEvent(QPaintEvent*) {
    const FittedText shown = fitted();
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shown.lines.value(0));
}
