#include "board/TileBoard.h"

#include "platform/services/InputBlocker.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/TileControl.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <QSet>

namespace {

constexpr int ticketPoints = 24;
constexpr int visitCodePoints = 6;
constexpr int analysisTypePoints = 20;

// Lets the window system draw the tile just added and take the receptionist's clicks.
void handlePendingMessages() {
    QCoreApplication::processEvents();
}

} // namespace

TileBoard::TileBoard(Parts boardParts) : parts(std::move(boardParts)) {}

void TileBoard::applyAreaSettings(TileControl* area, QSize itemSize) {
    area->setItemSize(itemSize);
    area->setItemSpacing(1);
    area->setIndentHorizontal(0);
    area->setIndentVertical(0);
    area->setGroupMaxRowCount(10);
    area->setBackgroundColors(Qt::white, Qt::white);
    area->setCursor(Qt::PointingHandCursor);
    area->setFocusPolicy(Qt::NoFocus);
}

void TileBoard::rebuild() {
    if (building) {
        restartRequested = true;
        return;
    }
    building = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{building};
    do {
        restartRequested = false;
    } while (!buildOnce());
    const int selection = pendingSelection;
    pendingSelection = -1;
    if (selection != -1)
        selectPatientAt(selection);
    if (parts.built)
        parts.built();
}

void TileBoard::selectRememberedPatient() {
    const int remembered = rememberedPatientIndex;
    rememberedPatientIndex = -1;
    if (building)
        pendingSelection = remembered;
    else
        selectPatientAt(remembered);
}

void TileBoard::selectPatientAt(int position) {
    if (position != -1 && position < parts.patientGroup->tileCount()) {
        parts.patientTiles->click(parts.patientGroup->tile(position));
        rememberedPatientIndex = -1;
    }
}

void TileBoard::clearBoard() {
    parts.patientTiles->removeAllTiles();
    parts.analysisTiles->removeAllGroups();
    parts.analysisTiles->removeAllTiles();
}

bool TileBoard::buildOnce() {
    const QDateTime value = parts.workingDate();
    if (value.isNull()) {
        // An emptied date field shows an empty board; no date is made up for the query.
        clearBoard();
        return true;
    }
    // A date field holding a time of day builds the board of that calendar date.
    store::Query& patients = *parts.patients;
    if (waiting()) {
        patients.bindDate(0, value.date());
        patients.refresh();
    } else {
        patients.close();
        patients.bindDate(0, value.date());
        patients.open();
    }
    if (parts.boardAnalyses)
        boardRows.load(*parts.boardAnalyses, value.date());
    clearBoard();
    if (waiting() && patients.recordCount() == 0)
        return true;

    // A visit already on the board gets no second tile: its waiting rows may carry both kinds of
    // waiting mark, which makes the patients query return it twice.
    QSet<QByteArray> visitsShown;
    patients.first();
    const int count = patients.recordCount();
    for (int row = 0; row < count; ++row) {
        const store::DbText visit = patients.fieldKey("COD_RECH");
        if (!visit.isEmpty() && !visitsShown.contains(visit.bytes)) {
            visitsShown.insert(visit.bytes);
            addPatientTile();
            addAnalysisGroup(parts.patientTiles->tile(parts.patientTiles->tileCount() - 1));
        }
        if (waiting()) {
            handlePendingMessages();
            if (restartRequested)
                return false;
        }
        patients.next();
    }
    if (waiting()) {
        handlePendingMessages();
        if (restartRequested)
            return false;
    }
    return true;
}

void TileBoard::addPatientTile() {
    const store::Query& patients = *parts.patients;
    const QString ticket = patients.fieldText("NUM_PAS");
    const QColor fill = winColor(patients.fieldInteger("COLOR_SEXE"));
    Tile* tile = parts.patientTiles->addTile(parts.patientGroup);
    tile->setSize(TileSize::Large);
    tile->setGradientBeginColor(fill);
    tile->setGradientEndColor(fill);
    tile->setFontColor(Qt::black);

    tile->setText(0, ticket);
    tile->setTextFontSize(0, ticketPoints);
    tile->setTextBold(0, true);
    tile->setTextColor(0, Qt::black);
    tile->setTextPlacement(0, TilePlacement::MiddleCenter);
    tile->setTextLineAlignment(0, Qt::AlignHCenter);
    tile->setTextWordWrap(0, true);

    tile->setText(1, patients.fieldText("COD_RECH"));
    tile->setTextFontSize(1, visitCodePoints);
    tile->setTextPlacement(1, TilePlacement::TopRight);

    tile->setText(2,
                  patients.fieldText("NOM_PAS") + QLatin1Char(' ') + patients.fieldText("PRE_PAS"));
    tile->setTextPlacement(2, TilePlacement::BottomLeft);
    tile->setText(3, ticket);
    tile->setTextPlacement(3, TilePlacement::BottomRight);

    tile->setUserData(QVariant::fromValue(PatientTileKeys{patients.fieldKey("COD_RECH"), -1}));
    tile->setClickHandler([this](Tile* clicked) { showAnalysesOf(clicked); });
}

void TileBoard::addAnalysisGroup(Tile* patient) {
    // Both windows look up the visit code of the patient row the tile was built from.
    auto keys = patient->userData().value<PatientTileKeys>();
    const std::vector<int> rows = analysisRowsOf(keys.visit);
    lastVisitAnalyses = int(rows.size());
    if (waiting() && rows.empty())
        return;

    TileGroup* group = parts.analysisTiles->addGroup(QStringLiteral("G") + patient->text(0));
    group->setVisible(false);
    keys.analysisGroup = group->index();
    patient->setUserData(QVariant::fromValue(keys));

    store::Query& analyses = analysisSource();
    for (const int row : rows) {
        analyses.seek(row);
        if (!analyses.fieldKey("COD_RECH").isEmpty())
            addAnalysisTile(group);
    }
    if (!waiting())
        parts.patientTiles->click(parts.patientTiles->tile(0));
}

store::Query& TileBoard::analysisSource() const {
    return parts.boardAnalyses ? *parts.boardAnalyses : *parts.analyses;
}

std::vector<int> TileBoard::analysisRowsOf(const store::DbText& visit) {
    if (parts.boardAnalyses)
        return boardRows.rowsOf(visit.bytes);
    store::Query& analyses = *parts.analyses;
    analyses.close();
    analyses.bindText(0, visit);
    analyses.open();
    std::vector<int> rows(size_t(analyses.recordCount()));
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = int(row);
    return rows;
}

void TileBoard::addAnalysisTile(TileGroup* group) {
    const store::Query& analyses = analysisSource();
    const QColor fill = winColor(analyses.fieldInteger("COLOR"));
    Tile* tile = parts.analysisTiles->addTile(group);
    tile->setSize(TileSize::Regular);
    tile->setGradientBeginColor(fill);
    tile->setGradientEndColor(fill);
    tile->setFontColor(Qt::black);
    tile->setText(0, analyses.fieldText("NUM_PAS"));
    tile->setTextPlacement(0, TilePlacement::TopLeft);
    tile->setText(1, analyses.fieldText("COD_RECH"));
    tile->setTextPlacement(1, TilePlacement::TopRight);
    tile->setText(2, analyses.fieldText("TYPE_PARA"));
    tile->setTextFontSize(2, analysisTypePoints);
    tile->setTextBold(2, false);
    tile->setTextColor(2, Qt::black);
    tile->setTextPlacement(2, TilePlacement::MiddleCenter);
    // A long type is shrunk, then broken in two, rather than cut off at the tile's edges.
    tile->setTextShrinkToFit(2, 11);
    tile->setTextPlacement(3, TilePlacement::BottomRight);
    tile->setUserData(QVariant::fromValue(
        AnalysisTileKeys{analyses.fieldKey("COD_RECH"), analyses.fieldKey("TYPE_PARA")}));
    tile->setClickHandler(parts.analysisClicked);
}

void TileBoard::showAnalysesOf(Tile* patient) {
    if (waiting())
        rememberedPatientIndex = patient->index();
    TileControl* area = parts.analysisTiles;
    area->setGroupBlockMaxColumnCount(1);
    area->setGroupIndent(1);
    // The group built for this very tile, not the first one whose name matches: ticket numbers
    // need not be unique on a board, nor fit a name.
    const int shown = patient->userData().value<PatientTileKeys>().analysisGroup;
    for (int i = 0; i < area->groupCount(); ++i)
        area->group(i)->setVisible(i == shown);
}

QByteArray TileBoard::shownPatientVisit() const {
    const Tile* focused = parts.patientTiles->focusedTile();
    if (!focused)
        return {};
    const auto keys = focused->userData().value<PatientTileKeys>();
    if (keys.analysisGroup < 0 || keys.analysisGroup >= parts.analysisTiles->groupCount() ||
        !parts.analysisTiles->group(keys.analysisGroup)->isVisible())
        return {};
    return keys.visit.bytes;
}

void TileBoard::rebuildKeepingView() {
    const QByteArray shown = shownPatientVisit();
    const int remembered = rememberedPatientIndex;
    const int patientScroll = parts.patientTiles->scrollPosition();
    const int analysisScroll = parts.analysisTiles->scrollPosition();
    // The receptionist sees the old board until the new one is complete; a click meanwhile
    // would land on a board that is half built.
    InputBlocker blockInput;
    parts.patientTiles->setUpdatesEnabled(false);
    parts.analysisTiles->setUpdatesEnabled(false);
    struct Shown {
        TileControl* patients;
        TileControl* analyses;
        ~Shown() {
            patients->setUpdatesEnabled(true);
            analyses->setUpdatesEnabled(true);
        }
    } showAtEnd{parts.patientTiles, parts.analysisTiles};

    rebuild();
    int position = -1;
    for (int i = 0; !shown.isEmpty() && i < parts.patientGroup->tileCount(); ++i) {
        Tile* tile = parts.patientGroup->tile(i);
        if (tile->userData().value<PatientTileKeys>().visit.bytes == shown) {
            parts.patientTiles->click(tile);
            position = tile->index();
            break;
        }
    }
    // The remembered position names the same patient as before, wherever it now stands.
    if (waiting())
        rememberedPatientIndex = remembered == -1 ? -1 : (position != -1 ? position : remembered);
    parts.patientTiles->setScrollPosition(patientScroll);
    parts.analysisTiles->setScrollPosition(analysisScroll);
}
