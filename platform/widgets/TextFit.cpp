/*
 * Chooses a font size and a split into lines for a text in a given space. Sizes are counted in the
 * font's own unit, pixels or points. fitText tries one line from the font's size down to the
 * smallest size, then falls back to two lines at the smallest size with the second one cut.
 * fitLine also requires the letters' height to fit, and falls back to one cut line at the smallest
 * size.
 */
#include "platform/widgets/TextFit.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace {

int sizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
}

QFont resized(QFont font, int size) {
    if (font.pixelSize() > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    return font;
}

// The width is measured in fractional pixels, so a text that is a fraction too wide does not pass.
bool fitsOneLine(const QString& text, const QFont& font, int width) {
    return QFontMetricsF(font).horizontalAdvance(text) <= width;
}

QStringList twoLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // Wrapping anywhere lets a single long word still be broken at the line's width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    // Only the first line is laid out; everything after it becomes the second line, cut to the
    // width.
    const QString head = text.left(first.textLength()).trimmed();
    const QString rest = text.mid(first.textLength()).trimmed();
    if (rest.isEmpty())
        return {head};
    return {head, QFontMetrics(font).elidedText(rest, Qt::ElideRight, width)};
}

} // namespace

FittedText fitText(const QString& text, const QFont& font, int width, int smallest) {
    // A line break in a stored value means nothing here; the text is one line of words.
    const QString words = text.simplified();
    // Capping the smallest size at the font's own size means the fallback never enlarges the font.
    smallest = std::min(smallest, sizeOf(font));
    for (int size = sizeOf(font); size >= smallest; --size) {
        const QFont candidate = resized(font, size);
        if (fitsOneLine(words, candidate, width))
            return {candidate, {words}};
    }
    const QFont small = resized(font, smallest);
    return {small, twoLines(words, small, width)};
}

FittedText fitLine(const QString& text, const QFont& font, QSize box, int smallest) {
    const QString words = text.simplified();
    smallest = std::min(smallest, sizeOf(font));
    // The smallest size itself is never tried here; it is always the fallback. For example, a
    // 20-pixel font with smallest 12 tries 20 down to 13, and at 12 elidedText leaves a text that
    // fits whole.
    for (int size = sizeOf(font); size > smallest; --size) {
        const QFont candidate = resized(font, size);
        // The letters' own height: a line's ascent and descent may overhang, as QLabel lets them.
        if (QFontMetrics(candidate).tightBoundingRect(words).height() <= box.height() &&
            fitsOneLine(words, candidate, box.width()))
            return {candidate, {words}};
    }
    const QFont small = resized(font, smallest);
    return {small, {QFontMetrics(small).elidedText(words, Qt::ElideRight, box.width())}};
}
