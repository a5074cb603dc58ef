// Figures for the tile control with a full board: 400 large patient tiles and 2,000
// analysis tiles in 400 hidden groups, filled the way the board builder fills them.
// Prints times; asserts nothing.

#include "BenchSupport.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>

#include <malloc.h>

#include <cstdio>

namespace {

// Patients times AnalysesPerPatient gives the 2,000 analysis tiles: 400 groups of five, next to
// 400 patient tiles.
const int Patients = 400;
const int AnalysesPerPatient = 5;

// Nanoseconds over a million, keeping the fraction so that an average over 200 repaints can show
// figures below a millisecond.
double millisecondsSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Fills every slot the patient tile uses. Number 7 gives the ticket "7", the visit code
// "V000000000007" (twelve digits, zero-padded) and the name "NOM7 PRENOM".
void addPatientTile(TileControl& patients, TileGroup* group, int number) {
    const QString ticket = QString::number(number);
    Tile* tile = patients.addTile(group);
    tile->setSize(TileSize::Large);
    tile->setGradientBeginColor(QColor(255, 160, 200));
    tile->setGradientEndColor(QColor(255, 160, 200));
    tile->setFontColor(Qt::black);
    tile->setText(tileSlot::ticket, ticket);
    tile->setTextFontSize(tileSlot::ticket, 24);
    tile->setTextBold(tileSlot::ticket, true);
    tile->setTextColor(tileSlot::ticket, Qt::black);
    tile->setTextPlacement(tileSlot::ticket, TilePlacement::MiddleCenter);
    tile->setTextLineAlignment(tileSlot::ticket, Qt::AlignHCenter);
    tile->setTextWordWrap(tileSlot::ticket, true);
    tile->setText(tileSlot::visitCode, QStringLiteral("V%1").arg(number, 12, 10, QLatin1Char('0')));
    tile->setTextFontSize(tileSlot::visitCode, 6);
    tile->setText(tileSlot::patientName, QStringLiteral("NOM%1 PRENOM").arg(number));
    tile->setText(tileSlot::ticketAgain, ticket);
    // The same user data on every tile, so the memory figure does not vary with the number.
    tile->setUserData(QByteArray("V0000000000000"));
    // The handler does nothing, but each tile still stores one, and it counts in the memory
    // figure.
    tile->setClickHandler([](Tile*) {});
}

// One hidden group per patient, holding five analysis tiles. Number 3 gives the group "G3" and
// tiles named TYPE0 to TYPE4, each showing ticket "3".
void addAnalysisGroup(TileControl& analyses, int number) {
    TileGroup* group = analyses.addGroup();
    group->setName(QStringLiteral("G%1").arg(number));
    // Hidden while building; the analysis relayout measurement shows all the groups later.
    group->setVisible(false);
    for (int i = 0; i < AnalysesPerPatient; ++i) {
        Tile* tile = analyses.addTile(group);
        tile->setGradientBeginColor(QColor(120, 200, 255));
        tile->setGradientEndColor(QColor(120, 200, 255));
        tile->setFontColor(Qt::black);
        tile->setText(tileSlot::ticket, QString::number(number));
        tile->setText(tileSlot::visitCode,
                      QStringLiteral("V%1").arg(number, 12, 10, QLatin1Char('0')));
        tile->setText(tileSlot::patientName, QStringLiteral("TYPE%1").arg(i));
        tile->setTextFontSize(tileSlot::patientName, 20);
        tile->setTextBold(tileSlot::patientName, false);
        tile->setTextColor(tileSlot::patientName, Qt::black);
        tile->setTextPlacement(tileSlot::patientName, TilePlacement::MiddleCenter);
        tile->setClickHandler([](Tile*) {});
    }
}

// The layout made on the window adopts both controls, so the window deletes them when the Board
// goes and the raw pointers need no delete.
struct Board {
    QWidget window;
    TileControl* patients = new TileControl;
    TileControl* analyses = new TileControl;

    Board() {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(patients);
        layout->addWidget(analyses);
        // Fixed sizes, so that each build and repaint works on the same visible area from one run
        // to the next.
        patients->setFixedSize(730, 550);
        patients->setItemSize(QSize(150, 60));
        analyses->setFixedSize(141, 479);
        analyses->setItemSize(QSize(140, 63));
        // The single patient group that build() and main() reach as group(0).
        patients->addGroup(QStringLiteral("patientGroup"));
    }

    // The builder's loop: one patient tile, its analysis group, and optionally an
    // event-loop pass so the board is drawn as it grows.
    double build(bool pumpEvents) {
        // Clears both boards and handles the events this leaves, so that their cost stays out of
        // the timed loop.
        patients->removeAllTiles();
        analyses->removeAllGroups();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        for (int number = 1; number <= Patients; ++number) {
            addPatientTile(*patients, patients->group(0), number);
            addAnalysisGroup(*analyses, number);
            if (pumpEvents)
                QCoreApplication::processEvents();
        }
        // Still inside the timing, so the events left by the last additions count in the build
        // figure.
        QCoreApplication::processEvents();
        return millisecondsSince(timer);
    }
};

// Milliseconds per round. repaint() paints at once rather than queueing an update, so each round
// costs a full paint; with dirtyLayout set, a layout first.
double averageRepaint(TileControl& control, int rounds, bool dirtyLayout) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        if (dirtyLayout)
            control.setGroupIndent(control.groupIndent()); // forces a relayout
        control.repaint();
    }
    // For example, 200 rounds taking 50 ms give 0.25 ms.
    return millisecondsSince(timer) / rounds;
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutScreen();
    QApplication app(argc, argv);
    Board board;
    board.window.show();
    QCoreApplication::processEvents();

    // The first build's time is thrown away, so that fonts and caches are ready when the two timed
    // builds run.
    board.build(false); // warm up fonts and caches
    const double plainBuild = board.build(false);
    // The same loop with an event-loop pass after each patient, so the difference from plainBuild
    // is the cost of drawing while the board grows.
    const double pumpedBuild = board.build(true);
    std::printf("add 400 large + 2,000 regular tiles in 400 groups: %.1f ms\n", plainBuild);
    std::printf("same, with an event-loop pass and repaint after each patient: %.1f ms\n",
                pumpedBuild);

    std::printf("full repaint, patient area (400 tiles, 40 visible): %.3f ms\n",
                averageRepaint(*board.patients, 200, false));
    std::printf("relayout + full repaint, patient area: %.3f ms\n",
                averageRepaint(*board.patients, 200, true));

    // Every analysis group shown: 2,000 tiles in 400 stacked groups.
    for (int i = 0; i < board.analyses->groupCount(); ++i)
        board.analyses->group(i)->setVisible(true);
    std::printf("relayout + full repaint, analysis area with all 2,000 tiles shown: %.3f ms\n",
                averageRepaint(*board.analyses, 100, true));

    TileControl& patients = *board.patients;
    patients.setScrollPosition(0);
    const int steps = 100;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        // Wraps to the top at the end, so that each of the 100 steps starts below the maximum and
        // really moves.
        if (patients.scrollPosition() >= patients.maxScrollPosition())
            patients.setScrollPosition(0);
        patients.setScrollPosition(patients.scrollPosition() + patients.scrollStep());
        patients.repaint();
    }
    std::printf("one scroll step (move + repaint), patient area: %.3f ms\n",
                millisecondsSince(timer) / steps);

    // Emptied, and its events handled, before heap use is read, so that the difference covers the
    // rebuild alone.
    patients.removeAllTiles();
    board.analyses->removeAllGroups();
    QCoreApplication::processEvents();
    // mallinfo2().uordblks is glibc's count of bytes currently allocated.
    const std::size_t before = mallinfo2().uordblks;
    for (int number = 1; number <= Patients; ++number) {
        addPatientTile(patients, patients.group(0), number);
        addAnalysisGroup(*board.analyses, number);
    }
    const std::size_t after = mallinfo2().uordblks;
    // The divisor counts 400 patient tiles plus 2,000 analysis tiles, 2,400 in all. For example,
    // 2,400,000 bytes more would print 1,000 bytes a tile.
    const int tiles = patients.tileCount() + board.analyses->tileCount();
    std::printf("memory per tile (texts, handler and group share included): %.0f bytes\n",
                static_cast<double>(after - before) / tiles);
    return 0;
}
