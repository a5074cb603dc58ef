/*
 * Finds the review window's controls by object name through part(). ShownReview makes a review
 * window as a child of the station's main window and shows it without a modal loop, then deletes
 * it at the end.
 */
#include "ShownReview.h"

#include "StationFixture.h"
#include "WidgetParts.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/TileControl.h"

#include <QToolButton>

TileControl& ReviewParts::patients() const {
    return *part<TileControl>(*window, "patientTiles");
}

TileControl& ReviewParts::analyses() const {
    return *part<TileControl>(*window, "analysisTiles");
}

DateEdit* ReviewParts::date() const {
    return part<DateEdit>(*window, "dateEdit");
}

QToolButton* ReviewParts::unvalidateButton() const {
    return part<QToolButton>(*window, "unvalidateButton");
}

QToolButton* ReviewParts::returnButton() const {
    return part<QToolButton>(*window, "closeButton");
}

ShownReview::ShownReview(StationFixture& station)
    : ReviewParts{new ReviewWindow(station.window->station(), station.window.get())} {
    window->show();
}

ShownReview::~ShownReview() {
    // The QPointer is null once the window has been deleted elsewhere, and deleting null does
    // nothing.
    delete window.data();
}
