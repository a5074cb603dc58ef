#pragma once

#include "platform/widgets/TextFit.h"

#include <QLabel>

// A label of one line that never asks its window for more room than it has: a text too wide or
// too tall for the label is drawn smaller, down to a readable size, then cut with "…". Line
// breaks in the text are drawn as spaces. text() keeps the text as it was given.
class LineFitLabel : public QLabel {
    Q_OBJECT
public:
    // `smallestPixels`: the smallest size the text is drawn at; by default a third of the
    // font's size, and never under 12 pixels.
    explicit LineFitLabel(QWidget* parent = nullptr, int smallestPixels = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as it is drawn at the label's present size.
    FittedText fitted() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int smallest;
};
