/*
 * Takes a snapshot of the tiles' rectangles and keys at construction, then filters every
 * application event until it is destroyed. Each press and release is swallowed. A click is
 * recorded only when the release falls on the same snapshot tile as the press, and `take` stores
 * it in the patient, analysis and late-analysis slots that the board reads afterwards. Any other
 * event is swallowed when `isUserInput` says so.
 */
#include "board/HeldClicks.h"

#include "platform/services/InputBlocker.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"

#include <QCoreApplication>
#include <QMouseEvent>

HeldClicks::HeldClicks(TileControl* patientTiles, TileControl* analysisTiles)
    : patientArea(patientTiles), analysisArea(analysisTiles) {
    // Only the tiles on screen can be clicked: a few dozen patients, a handful of analyses.
    const QRect patientsSeen = patientArea->rect();
    for (int i = 0; i < patientArea->tileCount(); ++i) {
        const Tile* tile = patientArea->tile(i);
        const QRect rect = patientArea->tileRect(tile);
        // Patient tiles scrolled out of the area's visible rect are skipped; analysis tiles are
        // skipped only when their rect is empty.
        if (rect.isEmpty() || !rect.intersects(patientsSeen))
            continue;
        shownPatients.push_back({rect,
                                 PatientClick{tile->userData().value<PatientTileKeys>().visit.bytes,
                                              tile->text(tileSlot::ticket)},
                                 std::nullopt});
    }
    for (int i = 0; i < analysisArea->tileCount(); ++i) {
        const Tile* tile = analysisArea->tile(i);
        const QRect rect = analysisArea->tileRect(tile);
        if (rect.isEmpty())
            continue;
        shownAnalyses.push_back(
            {rect, std::nullopt,
             AnalysisClick{tile->userData().value<AnalysisTileKeys>(), tile->text(tileSlot::ticket),
                           tile->text(tileSlot::analysisType)}});
    }
    QCoreApplication::instance()->installEventFilter(this);
}

HeldClicks::~HeldClicks() {
    QCoreApplication::instance()->removeEventFilter(this);
}

const HeldClicks::Shown* HeldClicks::tileUnder(const QEvent* event) const {
    // Only press and release events reach here, so the cast holds.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return nullptr;
    const QPoint global = mouse->globalPosition().toPoint();
    for (const auto& [area, tiles] :
         {std::pair{patientArea, &shownPatients}, std::pair{analysisArea, &shownAnalyses}}) {
        // Tile rects are in each area's own coordinates, so the screen point is mapped into each
        // area in turn, patients first.
        const QPoint at = area->mapFromGlobal(global);
        if (!area->rect().contains(at))
            continue;
        for (const Shown& tile : *tiles)
            if (tile.rect.contains(at))
                return &tile;
    }
    return nullptr;
}

void HeldClicks::take(const Shown& clicked) {
    // Example: analysis X, then patient A, then analysis Y leaves analysis X, patient A and late
    // analysis Y; a second analysis before any patient is ignored.
    if (clicked.patient) {
        patient = clicked.patient;
        return;
    }
    if (patient)
        lateAnalysis = clicked.analysis;
    else if (!analysis)
        analysis = clicked.analysis;
}

bool HeldClicks::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The pointer stays valid because the snapshot vectors are never changed after
        // construction.
        pressed = tileUnder(event);
        return true;
    case QEvent::MouseButtonRelease:
        // Dropped before it reaches a widget: the first sight of it is the only one.
        if (const Shown* released = tileUnder(event); released && released == pressed)
            take(*released);
        pressed = nullptr;
        return true;
    default:
        return isUserInput(event->type());
    }
}
