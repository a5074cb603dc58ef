#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// A text as it is drawn into a box of limited width: the font size chosen and its lines.
struct FittedText {
    QFont font;
    QStringList lines;
};

// Fits a text to a width: at the font's own size when it fits on one line; else at the largest
// size down to `smallest` that fits on one line; else on two lines at `smallest`, the second one
// ending in "…" only when the rest is still too wide. Sizes are whole steps of the font's own
// unit (points, or pixels for a font sized in pixels). Lines break between words, and inside a
// word only where the word alone is too wide.
FittedText fitText(const QString& text, const QFont& font, int width, int smallest);

// Fits a text to a box on one line: at the font's own size when it fits the width and its
// letters the height; else at the largest size down to `smallest` that does; else at `smallest`,
// ending in "…". Line breaks and runs of blanks become single spaces.
FittedText fitLine(const QString& text, const QFont& font, QSize box, int smallest);
