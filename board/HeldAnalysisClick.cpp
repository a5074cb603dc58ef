/*
 * Records the screen rectangle and keys of each analysis tile when constructed, then, as an
 * application-wide event filter, drops user input until destroyed. A left-button press and release
 * over the same recorded tile keeps that tile's keys, ticket and analysis, and only the first such
 * click is kept.
 */
#include "board/HeldAnalysisClick.h"

#include "platform/services/InputBlocker.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"

#include <QCoreApplication>
#include <QMouseEvent>

HeldAnalysisClick::HeldAnalysisClick(TileControl* analysisTiles) : area(analysisTiles) {
    // One patient's analyses are shown at a time: a handful of tiles.
    for (int i = 0; i < area->tileCount(); ++i) {
        const Tile* tile = area->tile(i);
        const QRect rect = area->tileRect(tile);
        // A tile with an empty rectangle is not on screen and could never be clicked, so it is not
        // recorded.
        if (rect.isEmpty())
            continue;
        shown.push_back({rect,
                         {tile->userData().value<AnalysisTileKeys>(), tile->text(tileSlot::ticket),
                          tile->text(tileSlot::analysisType)}});
    }
    QCoreApplication::instance()->installEventFilter(this);
}

HeldAnalysisClick::~HeldAnalysisClick() {
    QCoreApplication::instance()->removeEventFilter(this);
}

const HeldAnalysisClick::Shown* HeldAnalysisClick::tileUnder(const QEvent* event) const {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return nullptr;
    // Tile rectangles are in the area's coordinates, so the global position is mapped into them.
    const QPoint at = area->mapFromGlobal(mouse->globalPosition().toPoint());
    if (!area->rect().contains(at))
        return nullptr;
    for (const Shown& tile : shown)
        if (tile.rect.contains(at))
            return &tile;
    return nullptr;
}

bool HeldAnalysisClick::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressed = tileUnder(event);
        return true;
    case QEvent::MouseButtonRelease:
        // Dropped before it reaches a widget: the first sight of it is the only one.
        if (const Shown* released = tileUnder(event); released && released == pressed && !held)
            held = released->click;
        // Every release ends the press, so a later release alone never matches.
        pressed = nullptr;
        return true;
    default:
        // Other user input is dropped, and all other events go through.
        return isUserInput(event->type());
    }
}
