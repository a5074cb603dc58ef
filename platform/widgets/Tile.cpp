/*
 * Holds a tile's settings and reports each change to its control through changed(): a size change
 * asks for layout as well, while colours and text edits only repaint the tile's area. Every
 * text-slot setter goes through editText, which checks the slot number, drops the slot's cached
 * measurement and reports the change. Setters of size, boldness or colour also switch the slot
 * from the tile's general font to its own.
 */
#include "platform/widgets/Tile.h"

#include "platform/widgets/TileControl.h"

#include <algorithm>
#include <stdexcept>

Tile::Tile(TileControl* control, TileGroup* group, int index)
    : m_control(control), m_group(group), m_index(index) {
    // Each of the four slots starts in its own corner, so texts set without a placement do not
    // overlap.
    m_texts[0].placement = TilePlacement::TopLeft;
    m_texts[1].placement = TilePlacement::TopRight;
    m_texts[2].placement = TilePlacement::BottomLeft;
    m_texts[3].placement = TilePlacement::BottomRight;
}

void Tile::setGroup(TileGroup* group) {
    if (group == m_group)
        return;
    // The argument is checked before anything changes, so a throw leaves the tile in its old
    // group.
    if (!group || group->control() != m_control)
        throw std::invalid_argument("Groupe de tuiles inconnu : il appartient à un autre panneau");
    std::vector<Tile*>& old = m_group->m_tiles;
    old.erase(std::find(old.begin(), old.end(), this));
    // The relayout below is needed only if the old or the new group takes space on the board.
    const bool wasShown = m_group->isVisible();
    m_group = group;
    m_group->m_tiles.push_back(this);
    if (wasShown || group->isVisible())
        m_control->layoutChanged();
}

int Tile::indexInGroup() const {
    const std::vector<Tile*>& tiles = m_group->m_tiles;
    // The tile is always in its own group's list, so this never returns the count.
    return static_cast<int>(std::find(tiles.begin(), tiles.end(), this) - tiles.begin());
}

void Tile::setSize(TileSize size) {
    if (size == m_size)
        return;
    m_size = size;
    // Layout too, since a large tile spans two columns; the control may place just this tile if it
    // ends the last group.
    changed(true);
}

void Tile::setClickHandler(ClickHandler handler) {
    m_onClick = std::move(handler);
}

void Tile::setGradientBeginColor(const QColor& color) {
    m_gradientBegin = color;
    changed(false);
}

void Tile::setGradientEndColor(const QColor& color) {
    m_gradientEnd = color;
    changed(false);
}

void Tile::setFontColor(const QColor& color) {
    m_fontColor = color;
    changed(false);
}

void Tile::setText(int slot, const QString& text) {
    editText(slot).value = text;
}

void Tile::setTextFontSize(int slot, int points) {
    TileText& text = editText(slot);
    text.ownFont = true;
    text.pointSize = points;
}

void Tile::setTextBold(int slot, bool bold) {
    TileText& text = editText(slot);
    text.ownFont = true;
    text.bold = bold;
}

void Tile::setTextColor(int slot, const QColor& color) {
    TileText& text = editText(slot);
    text.ownFont = true;
    text.color = color;
}

void Tile::setTextPlacement(int slot, TilePlacement placement) {
    editText(slot).placement = placement;
}

void Tile::setTextLineAlignment(int slot, Qt::Alignment alignment) {
    // Vertical bits are dropped because painting always adds AlignTop and the placement decides
    // the vertical position.
    editText(slot).lineAlignment = alignment & Qt::AlignHorizontal_Mask;
}

void Tile::setTextWordWrap(int slot, bool wrap) {
    editText(slot).wordWrap = wrap;
}

void Tile::setTextShrinkToFit(int slot, int smallestPoints) {
    // Zero turns fitting off; painting fits the text only when this is above 0.
    editText(slot).smallestPointSize = smallestPoints;
}

// Every edit of a slot may change its measured size and what is drawn.
TileText& Tile::editText(int slot) {
    TileText& text = m_texts.at(slot);
    text.drawn.reset();
    changed(false);
    return text;
}

void Tile::changed(bool layoutToo) {
    m_control->tileChanged(*this, layoutToo);
}
