// How the tile control draws its background, tiles, texts and scroll buttons.

#include "platform/widgets/TileControl.h"

#include "platform/widgets/TextFit.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <array>

namespace {

const int TextMarginX = 4;
const int TextMarginY = 2;

void fill(QPainter& painter, const QRect& rect, const QRect& span, const QColor& begin,
          const QColor& end) {
    if (begin == end) {
        painter.fillRect(rect, begin);
        return;
    }
    QLinearGradient gradient(span.topLeft(), span.bottomLeft());
    gradient.setColorAt(0, begin);
    gradient.setColorAt(1, end);
    painter.fillRect(rect, gradient);
}

QRect placeBlock(QSize size, const QRect& inner, TilePlacement placement) {
    const int index = static_cast<int>(placement);
    const int column = index % 3; // left, centre, right
    const int row = index / 3;    // top, middle, bottom
    const int x = column == 0   ? inner.left()
                  : column == 1 ? inner.left() + (inner.width() - size.width()) / 2
                                : inner.right() + 1 - size.width();
    const int y = row == 0   ? inner.top()
                  : row == 1 ? inner.top() + (inner.height() - size.height()) / 2
                             : inner.bottom() + 1 - size.height();
    return QRect(QPoint(x, y), size);
}

int placementRow(const TileText& text) {
    return static_cast<int>(text.placement) / 3; // top, middle, bottom
}

int placementColumn(const TileText& text) {
    return static_cast<int>(text.placement) % 3; // left, centre, right
}

// The lines of a fitted text line up as its block sits in the tile: a type broken in two under
// the middle of the tile has both lines centred.
int textFlags(const TileText& text) {
    Qt::Alignment lines = text.lineAlignment;
    if (text.smallestPointSize > 0) {
        const int column = static_cast<int>(text.placement) % 3;
        lines = column == 0 ? Qt::AlignLeft : column == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    }
    return static_cast<int>(lines) | Qt::AlignTop | (text.wordWrap ? Qt::TextWordWrap : 0);
}

} // namespace

void TileControl::paintEvent(QPaintEvent* event) {
    m_tileMarkedForPaint = nullptr;
    ensureLayout();
    QPainter painter(this);
    const QRect exposed = event->rect();
    fill(painter, exposed, rect(), m_backgroundBegin, m_backgroundEnd);

    const QRect view = exposed.translated(0, m_scrollPosition);
    painter.translate(0, -m_scrollPosition);
    for (const auto& group : m_groups) {
        if (!group->isVisible() || group->m_rect.isNull())
            continue;
        if (group->m_rect.top() > view.bottom())
            break;
        if (!group->m_rect.intersects(view))
            continue;
        const std::vector<Tile*>& tiles = group->m_tiles;
        for (auto it = firstTileReaching(tiles, view.top());
             it != tiles.end() && (*it)->m_rect.top() <= view.bottom(); ++it) {
            if ((*it)->m_rect.intersects(view))
                paintTile(painter, **it, (*it)->m_rect);
        }
    }
    painter.resetTransform();

    const QRect up = scrollUpButton();
    if (up.intersects(exposed))
        paintScrollButton(painter, up, true);
    const QRect down = scrollDownButton();
    if (down.intersects(exposed))
        paintScrollButton(painter, down, false);
}

std::array<QRect, Tile::TextCount> TileControl::textAreas(const Tile& tile, QRect inner) const {
    std::array<QRect, Tile::TextCount> areas;
    areas.fill(inner);
    // Two texts at the two ends of one row share its width: when they do not fit side by side,
    // each gets a part in proportion to its own width and is fitted into it (shrunk when it
    // shrinks, else cut at its edge), so that they never run into each other.
    const auto& texts = tile.m_texts;
    for (size_t left = 0; left < texts.size(); ++left) {
        if (texts[left].value.isEmpty() || placementColumn(texts[left]) != 0)
            continue;
        for (size_t right = 0; right < texts.size(); ++right) {
            if (texts[right].value.isEmpty() || placementColumn(texts[right]) != 2 ||
                placementRow(texts[right]) != placementRow(texts[left]))
                continue;
            const int leftWidth = measured(texts[left], inner).width();
            const int rightWidth = measured(texts[right], inner).width();
            const int room = inner.width() - TextMarginX;
            if (leftWidth + rightWidth <= room)
                continue;
            const int leftPart = std::max(1, room * leftWidth / (leftWidth + rightWidth));
            areas[left].setWidth(leftPart);
            areas[right].setLeft(inner.right() + 1 - std::max(1, room - leftPart));
        }
    }
    return areas;
}

void TileControl::paintTile(QPainter& painter, const Tile& tile, QRect rect) const {
    fill(painter, rect, rect, tile.gradientBeginColor(), tile.gradientEndColor());
    const QRect inner = rect.adjusted(TextMarginX, TextMarginY, -TextMarginX, -TextMarginY);
    const std::array<QRect, Tile::TextCount> areas = textAreas(tile, inner);
    // A text that fits itself to the tile is centred in the room under the texts at the top, when
    // it fits there, so that a type on two lines does not run into the visit code.
    QRect underTop = inner;
    for (size_t i = 0; i < tile.m_texts.size(); ++i) {
        const TileText& text = tile.m_texts[i];
        if (!text.value.isEmpty() && placementRow(text) == 0)
            underTop.setTop(
                std::max(underTop.top(), inner.top() + measured(text, areas[i]).height()));
    }
    for (size_t i = 0; i < tile.m_texts.size(); ++i) {
        const TileText& text = tile.m_texts[i];
        if (text.value.isEmpty())
            continue;
        const bool clearOfTop = text.smallestPointSize > 0 && placementRow(text) == 1 &&
                                measured(text, inner).height() <= underTop.height();
        QRect area = clearOfTop ? underTop : areas[i];
        // A text given part of a row is cut at that part's edge, not at the tile's.
        const QRect clip = area.width() < inner.width()
                               ? QRect(area.left(), rect.top(), area.width(), rect.height())
                               : rect;
        paintText(painter, tile, text, area, clip);
    }
    if (&tile == m_focusedTile) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5));
    }
}

void TileControl::measureText(const TileText& text, int width) const {
    QFont font = textFont(text);
    QString shown = text.value;
    // A text that fits as it is keeps its own font: only a text too wide is fitted.
    if (text.smallestPointSize > 0 && QFontMetrics(font).horizontalAdvance(shown) > width) {
        if (font.pointSize() <= 0)
            font.setPointSize(qRound(QFontInfo(font).pointSizeF()));
        const FittedText fitted = fitText(text.value, font, width, text.smallestPointSize);
        font = fitted.font;
        shown = fitted.lines.join(u'\n');
    }
    const QSize size =
        QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), textFlags(text), shown).size();
    text.drawn = DrawnText{font, shown, size, width, m_fontGeneration};
}

QSize TileControl::measured(const TileText& text, QRect inner) const {
    if (!text.drawn || text.drawn->width != inner.width() ||
        text.drawn->fontGeneration != m_fontGeneration)
        measureText(text, inner.width());
    return text.drawn->size;
}

void TileControl::paintText(QPainter& painter, const Tile& tile, const TileText& text, QRect area,
                            QRect clip) const {
    const int flags = textFlags(text);
    const QRect block = placeBlock(measured(text, area), area, text.placement);
    painter.setFont(text.drawn->font);
    painter.setPen(textColor(tile, text));
    if (clip.contains(block)) {
        painter.drawText(block, flags, text.drawn->text);
        return;
    }
    // Text too big for its tile stays inside the tile.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(block, flags | Qt::TextDontClip, text.drawn->text);
    painter.restore();
}

void TileControl::paintScrollButton(QPainter& painter, QRect rect, bool up) const {
    painter.fillRect(rect, QColor(0, 0, 0, 110));
    const int middle = rect.center().x();
    const int half = std::min(rect.height() / 2, 8);
    const int top = rect.top() + (rect.height() - half) / 2;
    QPolygon arrow;
    if (up)
        arrow << QPoint(middle - half, top + half) << QPoint(middle + half, top + half)
              << QPoint(middle, top);
    else
        arrow << QPoint(middle - half, top) << QPoint(middle + half, top)
              << QPoint(middle, top + half);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPolygon(arrow);
    painter.setRenderHint(QPainter::Antialiasing, false);
}
