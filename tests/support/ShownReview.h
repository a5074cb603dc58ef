#pragma once

#include "ui/ReviewWindow.h"

#include <QPointer>

class DateEdit;
class QToolButton;
class StationFixture;
class TileControl;

// The parts of a station's review window, by role.
struct ReviewParts {
    QPointer<ReviewWindow> window;

    ReviewWindow* operator->() const { return window.data(); }
    TileControl& patients() const;
    TileControl& analyses() const;
    DateEdit* date() const;
    QToolButton* unvalidateButton() const;
    QToolButton* returnButton() const;
};

// A review window made and shown the way the main window's list button does it, minus the modal
// loop; deleted with the fixture unless it went away itself.
struct ShownReview : ReviewParts {
    explicit ShownReview(StationFixture& station);
    ~ShownReview();
    ShownReview(const ShownReview&) = delete;
    ShownReview& operator=(const ShownReview&) = delete;
};
