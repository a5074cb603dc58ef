#pragma once

#include <QFont>
#include <QString>

// Makes the faces the windows ask for by name available: Tahoma from the fonts-wine package
// (installed outside fontconfig's folders), Carlito for "Calibri" and Liberation Sans for
// "Arabic Transparent". Call once, after the application object exists.
void registerStationFonts();

// The face that draws Arabic letters (shaped and joined) next to a Latin face without them.
inline constexpr const char* arabicFamily = "Noto Sans Arabic";

// Draws bold Tahoma: the bold face of the Tahoma package has Tahoma Bold's widths but regular
// strokes, and this family's bold comes within a few per cent of those widths.
inline constexpr const char* tahomaBoldFamily = "DejaVu Sans Condensed";

// A face by the name the windows use, in the given weight; bold Tahoma comes from
// tahomaBoldFamily. Size it afterwards.
QFont stationFace(const QString& family, bool bold);

// A face at a character height in pixels, as the windows are designed at 96 dots per inch.
QFont pixelFont(const QString& family, int pixels, bool bold = false);

// "Calibri" is used in bold wherever the windows use it.
QFont calibriBold(int pixels);
