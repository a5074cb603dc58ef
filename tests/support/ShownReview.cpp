#include "ShownReview.h"

#include "StationFixture.h"
#include "WidgetParts.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/TileControl.h"

#include <QToolButton>

TileControl& ReviewParts::patients() const {
    return *part<TileControl>(*window, "Categories");
}

TileControl& ReviewParts::analyses() const {
    return *part<TileControl>(*window, "Liste_ANA");
}

DateEdit* ReviewParts::date() const {
    return part<DateEdit>(*window, "cxDateEdit2");
}

QToolButton* ReviewParts::unvalidateButton() const {
    return part<QToolButton>(*window, "cxButton2");
}

QToolButton* ReviewParts::returnButton() const {
    return part<QToolButton>(*window, "cxButton1");
}

ShownReview::ShownReview(StationFixture& station)
    : ReviewParts{new TF_liste_patient(station.window->station(), station.window.get())} {
    window->show();
}

ShownReview::~ShownReview() {
    delete window.data();
}
