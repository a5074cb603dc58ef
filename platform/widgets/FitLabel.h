#pragma once

#include "platform/widgets/TextFit.h"

#include <QLabel>

// A label for one short text that must be read whole from afar: a text wider than the label is
// drawn at the largest size that fits on one line, down to the size at which two lines fill its
// height, and then on two lines at that size ("…" only beyond them). Its width never grows with
// its text.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as it is drawn at the label's present size.
    FittedText fitted() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
