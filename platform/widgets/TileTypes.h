#pragma once

// Small value types shared by the tile control, its tiles and its groups.

enum class TileSize { Regular, Large };

enum class TilePlacement {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
