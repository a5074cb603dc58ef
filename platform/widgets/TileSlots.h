#pragma once

// What the boards write in a tile's four text slots (see Tile::text); the tile control itself
// gives them no meaning. Every use outside the tile control goes through these names.
namespace tileSlot {
// Patient and analysis tiles: the ticket number, and the visit code at the top right.
inline constexpr int ticket = 0;
inline constexpr int visitCode = 1;
// A patient tile: surname and first name at the bottom left, the ticket again at the bottom right.
inline constexpr int patientName = 2;
inline constexpr int ticketAgain = 3;
// An analysis tile: its analysis type in the middle; the bottom-right slot stays empty.
inline constexpr int analysisType = 2;
inline constexpr int emptyCorner = 3;
} // namespace tileSlot
