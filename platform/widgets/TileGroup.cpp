/*
 * Keeps a group's tiles in the order they joined and its visibility. Showing or hiding an empty
 * group asks for no relayout, since it takes no space either way.
 */
#include "platform/widgets/TileGroup.h"

#include "platform/widgets/TileControl.h"

#include <stdexcept>

TileGroup::TileGroup(TileControl* control, int index) : m_control(control), m_index(index) {}

void TileGroup::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!m_tiles.empty())
        m_control->layoutChanged();
}

Tile* TileGroup::tile(int index) const {
    if (index < 0 || index >= tileCount())
        throw std::out_of_range("Tuile introuvable : aucune tuile à cette position du groupe");
    return m_tiles[static_cast<std::size_t>(index)];
}
