#pragma once

#include "platform/widgets/TileTypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class TileControl;
class TileGroup;

// A text slot as laid out, kept between paints: measuring is the costly part.
struct DrawnText {
    QFont font;
    QString text;
    QSize size;
    int width = -1;
    int fontGeneration = -1;
};

// One of the four text slots of a tile. Until one of its font properties is set the
// slot draws with the tile's general font; from then on with its own font.
struct TileText {
    QString value;
    TilePlacement placement = TilePlacement::TopLeft;
    Qt::Alignment lineAlignment = Qt::AlignLeft;
    bool wordWrap = false;
    bool ownFont = false;
    int pointSize = 0; // 0 keeps the control's default size
    bool bold = false;
    QColor color = Qt::black;
    // Above 0, a text too wide for its tile shrinks down to this point size, then takes two lines.
    int smallestPointSize = 0;

    // Made at the first paint: a board of thousands of tiles shows only a few.
    mutable std::optional<DrawnText> drawn;
};

// A tile of a TileControl. The control creates, owns and destroys tiles; a Tile* is
// valid until the next removeAllTiles() or removeAllGroups() of its control.
class Tile {
public:
    static constexpr int TextCount = 4;
    using ClickHandler = std::function<void(Tile*)>;

    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    TileControl* control() const { return m_control; }
    int index() const { return m_index; } // position among the control's tiles

    TileGroup* group() const { return m_group; }
    void setGroup(TileGroup* group);
    int indexInGroup() const;

    TileSize size() const { return m_size; }
    void setSize(TileSize size);

    void setClickHandler(ClickHandler handler);

    QColor gradientBeginColor() const { return m_gradientBegin; }
    QColor gradientEndColor() const { return m_gradientEnd; }
    void setGradientBeginColor(const QColor& color);
    void setGradientEndColor(const QColor& color);

    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color);

    QVariant userData() const { return m_userData; }
    void setUserData(const QVariant& data) { m_userData = data; }

    // Text slots 0..3; another slot number throws std::out_of_range.
    const TileText& textSlot(int slot) const { return m_texts.at(slot); }
    QString text(int slot) const { return m_texts.at(slot).value; }
    void setText(int slot, const QString& text);
    void setTextFontSize(int slot, int points);
    void setTextBold(int slot, bool bold);
    void setTextColor(int slot, const QColor& color);
    void setTextPlacement(int slot, TilePlacement placement);
    void setTextLineAlignment(int slot, Qt::Alignment alignment);
    void setTextWordWrap(int slot, bool wrap);
    // A text wider than the tile is drawn at the largest size down to `smallestPoints` that fits
    // on one line, else on two lines at that size; "…" ends it only beyond two lines.
    void setTextShrinkToFit(int slot, int smallestPoints);

private:
    friend class TileControl;
    Tile(TileControl* control, TileGroup* group, int index);
    TileText& editText(int slot);
    void changed(bool layoutToo);

    TileControl* m_control;
    TileGroup* m_group;
    int m_index;
    TileSize m_size = TileSize::Regular;
    ClickHandler m_onClick;
    QColor m_gradientBegin = QColor(0, 114, 198);
    QColor m_gradientEnd = QColor(0, 114, 198);
    QColor m_fontColor = Qt::black;
    QVariant m_userData;
    std::array<TileText, TextCount> m_texts;
    QRect m_rect; // content coordinates; null while its group is hidden
};
