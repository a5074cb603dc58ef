#include "board/TileBoard.h"

#include "board/BoardReader.h"
#include "board/HeldClicks.h"
#include "platform/services/InputBlocker.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <string_view>
#include <unordered_set>

namespace {

constexpr int ticketPoints = 24;
constexpr int visitCodePoints = 6;
constexpr int analysisTypePoints = 20;
constexpr int smallestCornerPoints = 6;
// How soon a held click looks again whether the board is free.
constexpr int heldClickRetryMs = 20;

// Lets the window system draw the tiles added so far and take the receptionist's clicks.
void handlePendingMessages() {
    QCoreApplication::processEvents();
}

// A row without a colour keeps the tile's default fill: read as 0 it would be black under black
// text.
void fillFromRow(Tile* tile, const store::Rows& rows, int row, int column) {
    if (rows.isNull(row, column))
        return;
    const QColor fill = winColor(rows.integer(row, column));
    tile->setGradientBeginColor(fill);
    tile->setGradientEndColor(fill);
}

} // namespace

TileBoard::TileBoard(Parts boardParts) : parts(std::move(boardParts)) {
    if (!parts.readInBackground || !parts.boardAnalyses)
        return;
    backgroundReader = std::make_unique<BoardReader>(*parts.readInBackground, *parts.patients,
                                                     *parts.boardAnalyses);
    // Queued: the reader sends from its own thread. An answer to a request given up is dropped.
    QObject::connect(backgroundReader.get(), &BoardReader::read, backgroundReader.get(),
                     [this](const BoardRows& rows) {
                         if (rows.request == awaitedRead)
                             arrived = std::make_unique<BoardRows>(rows);
                     });
}

TileBoard::~TileBoard() = default;

void TileBoard::applyAreaSettings(TileControl* area, QSize itemSize) {
    area->setItemSize(itemSize);
    area->setItemSpacing(1);
    area->setIndentHorizontal(0);
    area->setIndentVertical(0);
    // One run of rows: a cap would start a new block below, an 8-pixel band across the board.
    area->setGroupMaxRowCount(0);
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
    const auto done = qScopeGuard([this] { building = false; });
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
    groupRows.clear();
    parts.patientTiles->removeAllTiles();
    parts.analysisTiles->removeAllGroups();
    parts.analysisTiles->removeAllTiles();
}

std::optional<BoardRows> TileBoard::readRows(QDate date) {
    if (backgroundReader)
        return readInBackground(date);
    store::Query& patients = *parts.patients;
    if (waiting()) {
        patients.bindDate(0, date);
        patients.refresh();
    } else {
        patients.close();
        patients.bindDate(0, date);
        patients.open();
    }
    BoardRows rows;
    rows.patients = patients.rows();
    if (parts.boardAnalyses) {
        auto grouped = std::make_shared<AnalysesByVisit>();
        grouped->load(*parts.boardAnalyses, date);
        rows.analyses = std::move(grouped);
    }
    return rows;
}

std::optional<BoardRows> TileBoard::readInBackground(QDate date) {
    awaitedRead = backgroundReader->request(date);
    arrived.reset();
    // The window is drawn and takes clicks while the reader reads; a newer request gives this one
    // up (its answer is dropped when it comes) and reads again.
    while (!arrived) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (restartRequested)
            return std::nullopt;
    }
    BoardRows rows = std::move(*std::exchange(arrived, nullptr));
    if (!rows.error.isEmpty()) {
        // The reader reconnected once already: the window's link is most likely gone too, and the
        // station's own recovery takes it from here.
        if (rows.linkLost && parts.readInBackground->isOpen())
            parts.readInBackground->markLost();
        throw store::DbError(rows.error.toStdString());
    }
    return rows;
}

bool TileBoard::buildOnce() {
    const QDateTime value = parts.workingDate();
    if (value.isNull()) {
        // An emptied date field shows an empty board; no date is made up for the query.
        clearBoard();
        return true;
    }
    // A date field holding a time of day builds the board of that calendar date.
    std::optional<BoardRows> read = readRows(value.date());
    if (!read)
        return false;
    if (read->analyses)
        boardRows = std::move(read->analyses);
    shownPatients = read->patients;
    clearBoard();
    const store::Rows rows = std::move(read->patients);
    if (waiting() && rows.count() == 0)
        return true;

    // A visit already on the board gets no second tile: its waiting rows may carry both kinds of
    // waiting mark, which makes the patients query return it twice.
    const int visitColumn = rows.column("COD_RECH");
    // Codes as sent: equal bytes are equal codes, and the views stay valid while `rows` lives.
    std::unordered_set<std::string_view> visitsShown;
    QElapsedTimer sinceMessages;
    sinceMessages.start();
    for (int row = 0; row < rows.count(); ++row) {
        const QByteArrayView visit = rows.sentBytes(row, visitColumn);
        if (!visit.isEmpty() && visitsShown.insert({visit.data(), size_t(visit.size())}).second) {
            addPatientTile(rows, row);
            addAnalysisGroup(parts.patientTiles->tile(parts.patientTiles->tileCount() - 1), visit);
        }
        if (waiting() && sinceMessages.elapsed() >= parts.messagesEveryMs) {
            handlePendingMessages();
            sinceMessages.restart();
            if (restartRequested)
                return false;
        }
    }
    if (waiting()) {
        handlePendingMessages();
        if (restartRequested)
            return false;
    }
    return true;
}

void TileBoard::addPatientTile(const store::Rows& patients, int row) {
    const QString ticket = patients.text(row, patients.column("NUM_PAS"));
    const int visitColumn = patients.column("COD_RECH");
    Tile* tile = parts.patientTiles->addTile(parts.patientGroup);
    tile->setSize(TileSize::Large);
    fillFromRow(tile, patients, row, patients.column("COLOR_SEXE"));
    tile->setFontColor(Qt::black);

    tile->setText(tileSlot::ticket, ticket);
    tile->setTextFontSize(tileSlot::ticket, ticketPoints);
    tile->setTextBold(tileSlot::ticket, true);
    tile->setTextColor(tileSlot::ticket, Qt::black);
    tile->setTextPlacement(tileSlot::ticket, TilePlacement::MiddleCenter);
    tile->setTextLineAlignment(tileSlot::ticket, Qt::AlignHCenter);
    tile->setTextWordWrap(tileSlot::ticket, true);

    tile->setText(tileSlot::visitCode, patients.text(row, visitColumn));
    tile->setTextFontSize(tileSlot::visitCode, visitCodePoints);
    tile->setTextPlacement(tileSlot::visitCode, TilePlacement::TopRight);

    tile->setText(tileSlot::patientName, patients.text(row, patients.column("NOM_PAS")) +
                                             QLatin1Char(' ') +
                                             patients.text(row, patients.column("PRE_PAS")));
    tile->setTextPlacement(tileSlot::patientName, TilePlacement::BottomLeft);
    tile->setText(tileSlot::ticketAgain, ticket);
    tile->setTextPlacement(tileSlot::ticketAgain, TilePlacement::BottomRight);

    tile->setUserData(QVariant::fromValue(PatientTileKeys{patients.key(row, visitColumn), -1}));
    tile->setClickHandler([this](Tile* clicked) { showAnalysesOf(clicked); });
}

void TileBoard::addAnalysisGroup(Tile* patient, QByteArrayView sentVisit) {
    // Both windows look up the visit code of the patient row the tile was built from.
    auto keys = patient->userData().value<PatientTileKeys>();
    AnalysisRows analyses = analysisRowsOf(keys.visit, sentVisit);
    lastVisitAnalyses = int(analyses.numbers.size());
    if (waiting() && analyses.numbers.empty())
        return;

    TileGroup* group =
        parts.analysisTiles->addGroup(QStringLiteral("G") + patient->text(tileSlot::ticket));
    group->setVisible(false);
    keys.analysisGroup = group->index();
    patient->setUserData(QVariant::fromValue(keys));
    groupRows.push_back(std::move(analyses));
    if (!waiting())
        parts.patientTiles->click(parts.patientTiles->tile(0));
}

TileBoard::AnalysisRows TileBoard::analysisRowsOf(const store::DbText& visit,
                                                  QByteArrayView sentVisit) {
    if (parts.boardAnalyses)
        return {boardRows->rows(), boardRows->rowsOf(sentVisit)};
    store::Query& analyses = *parts.analyses;
    analyses.close();
    analyses.bindText(0, visit);
    analyses.open();
    std::vector<int> numbers(size_t(analyses.recordCount()));
    for (size_t row = 0; row < numbers.size(); ++row)
        numbers[row] = int(row);
    return {analyses.rows(), std::move(numbers)};
}

void TileBoard::makeAnalysisTiles(int group) {
    AnalysisRows& analyses = groupRows.at(size_t(group));
    if (analyses.tilesMade)
        return;
    analyses.tilesMade = true;
    const store::Rows rows = std::exchange(analyses.rows, {});
    const int visitColumn = rows.column("COD_RECH");
    for (const int row : std::exchange(analyses.numbers, {})) {
        if (!rows.key(row, visitColumn).isEmpty())
            addAnalysisTile(parts.analysisTiles->group(group), rows, row);
    }
}

void TileBoard::addAnalysisTile(TileGroup* group, const store::Rows& rows, int row) {
    const int visitColumn = rows.column("COD_RECH");
    const int typeColumn = rows.column("TYPE_PARA");
    Tile* tile = parts.analysisTiles->addTile(group);
    tile->setSize(TileSize::Regular);
    fillFromRow(tile, rows, row, rows.column("COLOR"));
    tile->setFontColor(Qt::black);
    tile->setText(tileSlot::ticket, rows.text(row, rows.column("NUM_PAS")));
    tile->setTextPlacement(tileSlot::ticket, TilePlacement::TopLeft);
    tile->setText(tileSlot::visitCode, rows.text(row, visitColumn));
    tile->setTextPlacement(tileSlot::visitCode, TilePlacement::TopRight);
    // The two share the top row: long ones shrink, then break, rather than run into each other.
    tile->setTextShrinkToFit(tileSlot::ticket, smallestCornerPoints);
    tile->setTextShrinkToFit(tileSlot::visitCode, smallestCornerPoints);
    tile->setText(tileSlot::analysisType, rows.text(row, typeColumn));
    tile->setTextFontSize(tileSlot::analysisType, analysisTypePoints);
    tile->setTextBold(tileSlot::analysisType, false);
    tile->setTextColor(tileSlot::analysisType, Qt::black);
    tile->setTextPlacement(tileSlot::analysisType, TilePlacement::MiddleCenter);
    // A long type is shrunk, then broken in two, rather than cut off at the tile's edges.
    tile->setTextShrinkToFit(tileSlot::analysisType, 11);
    tile->setTextPlacement(tileSlot::emptyCorner, TilePlacement::BottomRight);
    tile->setUserData(QVariant::fromValue(
        AnalysisTileKeys{rows.key(row, visitColumn), rows.key(row, typeColumn)}));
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
    if (shown >= 0 && shown < area->groupCount())
        makeAnalysisTiles(shown);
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
    std::optional<AnalysisClick> heldAnalysis;
    std::optional<PatientClick> heldPatient;
    std::optional<AnalysisClick> lateAnalysis;
    {
        // The receptionist sees the old board until the new one is complete; a click meanwhile
        // would land on a board that is half built. Clicks on tiles are kept and taken after.
        HeldClicks holdInput(parts.patientTiles, parts.analysisTiles);
        parts.patientTiles->setUpdatesEnabled(false);
        parts.analysisTiles->setUpdatesEnabled(false);
        const auto showAtEnd = qScopeGuard([this] {
            parts.patientTiles->setUpdatesEnabled(true);
            parts.analysisTiles->setUpdatesEnabled(true);
        });

        rebuild();
        heldAnalysis = holdInput.analysisClick();
        heldPatient = holdInput.patientClick();
        lateAnalysis = holdInput.analysisAfterPatient();
    }
    const int position = selectPatientWithVisit(shown);
    // The remembered position names the same patient as before, wherever it now stands.
    if (waiting())
        rememberedPatientIndex = remembered == -1 ? -1 : (position != -1 ? position : remembered);
    parts.patientTiles->setScrollPosition(patientScroll);
    parts.analysisTiles->setScrollPosition(analysisScroll);
    if (heldAnalysis) {
        // The analysis was clicked first: it is called, then the patient clicked after it shown.
        takeHeldClick(*heldAnalysis, heldPatient);
    } else if (heldPatient) {
        takeHeldPatientClick(*heldPatient);
    }
    if (lateAnalysis && parts.clickRefused)
        parts.clickRefused(QStringLiteral("Ticket %1, %2 : cliqué pendant la mise à jour de la "
                                          "liste, après un autre patient ; il n'est pas appelé")
                               .arg(lateAnalysis->ticket, lateAnalysis->analysis));
}

int TileBoard::selectPatientWithVisit(const QByteArray& visit) {
    for (int i = 0; !visit.isEmpty() && i < parts.patientGroup->tileCount(); ++i) {
        Tile* tile = parts.patientGroup->tile(i);
        if (tile->userData().value<PatientTileKeys>().visit.bytes == visit) {
            parts.patientTiles->click(tile);
            return tile->index();
        }
    }
    return -1;
}

void TileBoard::takeHeldPatientClick(const PatientClick& click) {
    if (selectPatientWithVisit(click.visit) != -1)
        return;
    // Nobody's analyses stay in the column: the next analysis click would call someone else.
    for (int i = 0; i < parts.analysisTiles->groupCount(); ++i)
        parts.analysisTiles->group(i)->setVisible(false);
    if (waiting())
        rememberedPatientIndex = -1;
    if (parts.clickRefused)
        parts.clickRefused(QStringLiteral("Ticket %1 : n'est plus en attente après la mise à jour "
                                          "de la liste")
                               .arg(click.ticket));
}

void TileBoard::takeHeldClick(const AnalysisClick& click,
                              const std::optional<PatientClick>& patientAfter) {
    // Taken from the message loop, as a click is, once no build and no call runs: the rebuild
    // may be one of several in a row, and a call must not start inside another one.
    QTimer::singleShot(0, parts.analysisTiles, [this, click, patientAfter] {
        if (building || InputBlocker::active()) {
            QTimer::singleShot(heldClickRetryMs, parts.analysisTiles,
                               [this, click, patientAfter] { takeHeldClick(click, patientAfter); });
            return;
        }
        // Also when the call is refused (it throws).
        const auto thenPatient = qScopeGuard([this, &patientAfter] {
            if (patientAfter)
                takeHeldPatientClick(*patientAfter);
        });
        TileControl* area = parts.analysisTiles;
        for (int i = 0; i < area->tileCount(); ++i) {
            Tile* tile = area->tile(i);
            const auto tileKeys = tile->userData().value<AnalysisTileKeys>();
            if (tile->group()->isVisible() && tileKeys.visit == click.keys.visit &&
                tileKeys.analysisType == click.keys.analysisType) {
                area->click(tile);
                return;
            }
        }
        if (parts.clickRefused)
            parts.clickRefused(QStringLiteral("Ticket %1, %2 : n'est plus en attente après la mise "
                                              "à jour de la liste, il n'est pas appelé")
                                   .arg(click.ticket, click.analysis));
    });
}
