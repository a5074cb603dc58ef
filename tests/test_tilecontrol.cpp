/*
 * Tests a tile board widget: how tiles flow into rows, groups and blocks, index lookups and their
 * errors, clicks by mouse and from code (including handlers that rebuild the board), per-slot
 * fonts, painting, text placement and fitting, scrolling, and repainting while the board grows.
 * The helpers build a control with 150 x 60 tiles, 1-pixel spacing and a 5-pixel group indent, so
 * expected rectangles are sums of 151, 61 and 5. Paint tests render with grab() and inspect
 * pixels, either through inkBox against a known background or by sorting pixels by colour channel.
 * Data-driven tests pair a _data slot with QFETCH in the slot of the same name.
 */
#include "StationTestMain.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"

#include <QImage>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Used as both gradient colours of every tile addGroups makes, so a tile's body is one flat colour
// that pixel checks can compare against.
const QColor Fill(200, 30, 40);

// A control with the patient area's tile settings and a small group indent, so that
// positions can be written down by hand.
std::unique_ptr<TileControl> makeControl(int width, int height = 800) {
    // With these settings, columns start at x 0, 151, 302 and rows at y 0, 61, 122; a large tile
    // spans two columns and the gap between them, 301 pixels.
    auto control = std::make_unique<TileControl>();
    control->setItemSize(QSize(150, 60));
    control->setItemSpacing(1);
    control->setGroupIndent(5);
    control->resize(width, height);
    return control;
}

// Groups written as strings: one letter per tile, R regular, L large; a leading '-'
// hides the group. Growing asks for the layout after every change, as a board that is
// painted while it is built does.
void addGroups(TileControl& control, const QStringList& groups, bool growing = false) {
    for (const QString& pattern : groups) {
        TileGroup* group = control.addGroup();
        for (QChar letter : pattern) {
            // A '-' only hides the group and makes no tile, so "-RRR" gives a hidden group of
            // three regular tiles.
            if (letter == u'-') {
                group->setVisible(false);
                continue;
            }
            Tile* tile = control.addTile(group);
            // The result is discarded; the call only makes the control lay out while the new tile
            // is still regular, so layout() can catch a layout that is not refreshed after
            // setSize.
            if (growing)
                control.contentHeight();
            tile->setSize(letter == u'L' ? TileSize::Large : TileSize::Regular);
            if (growing)
                control.contentHeight();
            tile->setGradientBeginColor(Fill);
            tile->setGradientEndColor(Fill);
        }
    }
}

// Expected rectangle of a regular tile at a given position.
QRect regular(int x, int y) {
    return QRect(x, y, 150, 60);
}
// A large tile is two 150-pixel columns plus the 1-pixel gap: 301 wide.
QRect large(int x, int y) {
    return QRect(x, y, 301, 60);
}

// Bounding box of the pixels inside area that differ from the given colour.
QRect inkBox(const QImage& image, const QRect& area, const QColor& background) {
    // The box starts null and grows by one-pixel unions, so a null result means every pixel in the
    // area matched the background.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestTileControl : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void showingOneGroupByName();
    void lookups();
    void clickByMouse();
    void clickFromCode();
    void handlerRemovesAllTiles_data();
    void handlerRemovesAllTiles();
    void pressedTileRemovedBeforeRelease();
    void slotFont_data();
    void slotFont();
    void paintsFillAndFocus();
    void textPlacement_data();
    void textPlacement();
    void analysisTypeFitsItsTile_data();
    void analysisTypeFitsItsTile();
    void cornerTextsNeverOverlap_data();
    void cornerTextsNeverOverlap();
    void scrolling();
    void screenMatchesFullPaintWhileGrowing();
};

// Each row gives the control width, the column cap, the groups as addGroups strings, and the
// expected rectangle of each tile in index order.
void TestTileControl::layout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<QRect>>("expected");

    // Three columns need 3 x 150 + 2 = 452 pixels, which fits in 453; the fourth tile wraps to y
    // 61.
    QTest::newRow("regular tiles flow in rows that fit the width")
        << 453 << 0 << QStringList{QStringLiteral("RRRR")}
        << QList<QRect>{regular(0, 0), regular(151, 0), regular(302, 0), regular(0, 61)};
    // The second L would need columns 0 and 1 of row one, but only column 2 is free after R, so it
    // wraps.
    QTest::newRow("a large tile takes two columns")
        << 453 << 0 << QStringList{QStringLiteral("LRL")}
        << QList<QRect>{large(0, 0), regular(302, 0), large(0, 61)};
    // 604 pixels hold four columns (603), yet the L after three regulars would need columns 3 and
    // 4, so it starts the next row.
    QTest::newRow("a large tile does not fit the last column")
        << 604 << 0 << QStringList{QStringLiteral("RRRL")}
        << QList<QRect>{regular(0, 0), regular(151, 0), regular(302, 0), large(0, 61)};
    // At width 150 there is one column, yet the large tile is still placed whole at 301 pixels
    // wide rather than dropped.
    QTest::newRow("a large tile wider than the control gets its own row")
        << 150 << 0 << QStringList{QStringLiteral("LR")}
        << QList<QRect>{large(0, 0), regular(0, 61)};
    // A cap of 1 gives one column even though 453 pixels hold three; rows with 0 are limited only
    // by the width.
    QTest::newRow("the column count caps the width")
        << 453 << 1 << QStringList{QStringLiteral("RRR")}
        << QList<QRect>{regular(0, 0), regular(0, 61), regular(0, 122)};
    // Hidden tiles get null rectangles; the last group lands at 60 + 5 = 65, so neither the hidden
    // group nor the empty one adds height or indent.
    QTest::newRow("groups stack with the group indent; hidden groups take no space")
        << 302 << 0
        << QStringList{QStringLiteral("RR"), QStringLiteral("-RRR"), QStringLiteral(""),
                       QStringLiteral("R")}
        << QList<QRect>{regular(0, 0), regular(151, 0), QRect(), QRect(), QRect(), regular(0, 65)};
    // Ten rows run from 0 to 549; the eleventh starts a block at 549 + 60 + 5 = 614, and the next
    // group at 675 + 60 + 5 = 740.
    QTest::newRow("ten rows per block, then a new block below")
        << 150 << 0 << QStringList{QStringLiteral("RRRRRRRRRRRR"), QStringLiteral("R")}
        << QList<QRect>{regular(0, 0),   regular(0, 61),  regular(0, 122), regular(0, 183),
                        regular(0, 244), regular(0, 305), regular(0, 366), regular(0, 427),
                        regular(0, 488), regular(0, 549), regular(0, 614), regular(0, 675),
                        regular(0, 740)};
}

void TestTileControl::layout() {
    QFETCH(int, width);
    QFETCH(int, maxColumns);
    QFETCH(QStringList, groups);
    QFETCH(QList<QRect>, expected);

    // Building straight through and building with a layout after every change must give the same
    // rectangles.
    for (bool growing : {false, true}) {
        auto control = makeControl(width, 2000);
        control->setGroupBlockMaxColumnCount(maxColumns);
        addGroups(*control, groups, growing);

        // tile(i) counts across all groups, hidden ones included, which is why the expected lists
        // carry null rectangles for hidden tiles.
        QCOMPARE(control->tileCount(), expected.size());
        for (int i = 0; i < control->tileCount(); ++i)
            QCOMPARE(control->tileRect(control->tile(i)), expected[i]);
    }
}

// Shows one named group at a time on a one-column board and checks that it is laid out from the
// top.
void TestTileControl::showingOneGroupByName() {
    auto control = makeControl(150);
    addGroups(*control, {QStringLiteral("-RR"), QStringLiteral("-RRR"), QStringLiteral("-R")});
    for (int i = 0; i < control->groupCount(); ++i)
        control->group(i)->setName(QString(QStringLiteral("G%1")).arg(i + 1));
    // Every group starts hidden, so there is nothing to lay out.
    QCOMPARE(control->contentHeight(), 0);

    for (const QString& wanted : QStringList{QStringLiteral("G2"), QStringLiteral("G3")}) {
        for (int i = 0; i < control->groupCount(); ++i)
            control->group(i)->setVisible(control->group(i)->name() == wanted);
        const TileGroup* shown = control->group(wanted == QStringLiteral("G2") ? 1 : 2);
        QCOMPARE(control->tileRect(shown->tile(0)), regular(0, 0));
        QCOMPARE(control->tileAt(QPoint(10, 10)), shown->tile(0));
        // One column of n tiles is n rows of 61 minus the last gap: G2 with three tiles gives 182,
        // G3 with one gives 60.
        QCOMPARE(control->contentHeight(), shown->tileCount() * 61 - 1);
    }
    // The loop ends with G3 shown, so G2's tiles are off the layout and have null rectangles.
    QVERIFY(control->tileRect(control->group(1)->tile(0)).isNull());
}

// Covers moving a tile between groups, the exceptions for bad indexes and foreign groups, and the
// two ways of clearing the board.
void TestTileControl::lookups() {
    auto control = makeControl(302);
    addGroups(*control, {QStringLiteral("RR"), QStringLiteral("R")});
    TileGroup* first = control->group(0);
    TileGroup* second = control->group(1);
    Tile* moved = control->tile(1);

    // The moved tile goes after the second group's own tile, so it becomes that group's second
    // tile.
    moved->setGroup(second);
    QCOMPARE(first->tileCount(), 1);
    QCOMPARE(second->tile(1), moved);
    QCOMPARE(moved->index(), 1);
    QCOMPARE(moved->indexInGroup(), 1);
    // The first group keeps one row at y 0; the second group starts at 60 + 5 = 65, and the moved
    // tile takes column 1 at x 151.
    QCOMPARE(control->tileRect(moved), regular(151, 65));

    QVERIFY_THROWS_EXCEPTION(std::out_of_range, control->group(2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, control->tile(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, first->tile(1));
    // Tile::TextCount is one past the last text slot, so the setter rejects it as out of range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             moved->setText(Tile::TextCount, QStringLiteral("x")));
    // A group or tile from one control cannot be used in another; both calls throw
    // invalid_argument.
    TileControl other;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, other.addTile(first));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, moved->setGroup(other.addGroup()));

    // removeAllTiles empties the groups but keeps them, while removeAllGroups takes the tiles with
    // them.
    control->removeAllTiles();
    QCOMPARE(control->tileCount(), 0);
    QCOMPARE(control->groupCount(), 2);
    QCOMPARE(second->tileCount(), 0);

    addGroups(*control, {QStringLiteral("RRR")});
    control->removeAllGroups();
    QCOMPARE(control->groupCount(), 0);
    QCOMPARE(control->tileCount(), 0);
}

// At width 302, R sits at (0, 0) and L wraps to (0, 61, 301, 60), since one free column cannot
// hold it.
void TestTileControl::clickByMouse() {
    auto control = makeControl(302, 200);
    addGroups(*control, {QStringLiteral("RL")});
    QList<Tile*> clicked;
    for (int i = 0; i < control->tileCount(); ++i)
        control->tile(i)->setClickHandler([&clicked](Tile* tile) { clicked << tile; });
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));

    Tile* largeTile = control->tile(1);
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, control->tileRect(largeTile).center());
    QCOMPARE(clicked, QList<Tile*>{largeTile});
    QCOMPARE(control->focusedTile(), largeTile);

    // Empty space and other buttons click nothing.
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, QPoint(200, 30));
    // (200, 30) is the empty second column of row one; (10, 10) is on tile 0, but a right click
    // must not fire its handler.
    QTest::mouseClick(control.get(), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.size(), 1);
}

// Checks that focus moves to the clicked tile before its handler runs, and moves even when a tile
// has no handler.
void TestTileControl::clickFromCode() {
    auto control = makeControl(302);
    addGroups(*control, {QStringLiteral("RR")});
    Tile* target = control->tile(1);
    Tile* focusedDuringHandler = nullptr;
    Tile* sender = nullptr;
    target->setClickHandler([&](Tile* tile) {
        sender = tile;
        focusedDuringHandler = control->focusedTile();
    });
    QCOMPARE(control->focusedTile(), nullptr);

    control->click(target);
    QCOMPARE(sender, target);
    QCOMPARE(focusedDuringHandler, target);
    QCOMPARE(control->focusedTile(), target);

    control->click(control->tile(0)); // no handler: focus moves all the same
    QCOMPARE(control->focusedTile(), control->tile(0));
}

void TestTileControl::handlerRemovesAllTiles_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("mouse click") << true;
    QTest::newRow("click from code") << false;
}

// The board is rebuilt inside a tile's click handler, with events pumped in between.
void TestTileControl::handlerRemovesAllTiles() {
    // Each row runs the same rebuild once by a real mouse click and once through click().
    QFETCH(bool, byMouse);
    auto control = makeControl(302, 200);
    addGroups(*control, {QStringLiteral("RR")});
    int runs = 0;
    // The handler deletes the tile it was called for and pumps events, so the control has to cope
    // with its tiles vanishing under it.
    auto rebuild = [&control, &runs](Tile*) {
        ++runs;
        control->removeAllTiles();
        control->removeAllGroups();
        QCoreApplication::processEvents();
        addGroups(*control, {QStringLiteral("L")});
        QCoreApplication::processEvents();
    };
    control->tile(0)->setClickHandler(rebuild);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));

    // (20, 20) lies in tile 0, the regular tile at (0, 0, 150, 60).
    if (byMouse)
        QTest::mouseClick(control.get(), Qt::LeftButton, {}, QPoint(20, 20));
    else
        control->click(control->tile(0));

    // One run, one new large tile, no focus left on a removed tile, and the rebuilt board still
    // paints.
    QCOMPARE(runs, 1);
    QCOMPARE(control->tileCount(), 1);
    QCOMPARE(control->focusedTile(), nullptr);
    QVERIFY(!control->grab().isNull());
}

// A press on a tile that is then replaced must not become a click on the new tile at the same
// place.
void TestTileControl::pressedTileRemovedBeforeRelease() {
    auto control = makeControl(302, 200);
    addGroups(*control, {QStringLiteral("R")});
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));

    QTest::mousePress(control.get(), Qt::LeftButton, {}, QPoint(20, 20));
    control->removeAllTiles();
    addGroups(*control, {QStringLiteral("R")});
    int runs = 0;
    control->tile(0)->setClickHandler([&runs](Tile*) { ++runs; });
    // The release lands over the new tile, but the press was on the removed one, so no handler may
    // run.
    QTest::mouseRelease(control.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(runs, 0);
}

// Each row sets at most one property on the analysis type slot and gives the font and colour that
// slot must then resolve to.
void TestTileControl::slotFont_data() {
    QTest::addColumn<int>("property"); // 0 none, 1 size, 2 bold, 3 colour
    QTest::addColumn<bool>("ownFont");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");

    // The control's font is 14 pt bold; the tile's general font colour is green.
    QTest::newRow("general font until a property is set")
        << 0 << false << 14 << true << QColor(Qt::green);
    // Once a slot has its own font, that font starts from the control's family at 14 pt, regular
    // and black, and the set property changes one of these.
    QTest::newRow("size: own font, regular, black")
        << 1 << true << 24 << false << QColor(Qt::black);
    QTest::newRow("bold: own font at the default size")
        << 2 << true << 14 << true << QColor(Qt::black);
    QTest::newRow("colour: own font, regular") << 3 << true << 14 << false << QColor(Qt::blue);
}

void TestTileControl::slotFont() {
    QFETCH(int, property);
    QFETCH(bool, ownFont);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(QColor, color);

    auto control = makeControl(302);
    QFont general(QStringLiteral("Liberation Sans"), 14);
    general.setBold(true);
    control->setFont(general);
    addGroups(*control, {QStringLiteral("R")});
    Tile* tile = control->tile(0);
    tile->setFontColor(Qt::green);
    if (property == 1)
        tile->setTextFontSize(tileSlot::analysisType, 24);
    else if (property == 2)
        tile->setTextBold(tileSlot::analysisType, true);
    else if (property == 3)
        tile->setTextColor(tileSlot::analysisType, Qt::blue);

    // Slot 2 is the slot the analysis type setters above are expected to reach.
    const TileText& text = tile->textSlot(2);
    QCOMPARE(text.ownFont, ownFont);
    // textFont and textColor resolve a slot against the control's font and the tile's general font
    // colour.
    const QFont font = control->textFont(text);
    QCOMPARE(font.family(), general.family());
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(control->textColor(*tile, text), color);
    // The other slots keep the general font.
    QCOMPARE(control->textFont(tile->textSlot(0)), general);
}

// At width 453, tile 0 is at (0, 0) and the large tile at (151, 0, 301, 60); the hidden group's
// tile would start at y 65.
void TestTileControl::paintsFillAndFocus() {
    auto control = makeControl(453, 130);
    addGroups(*control, {QStringLiteral("RL"), QStringLiteral("-R")});
    Tile* gradientTile = control->tile(1);
    gradientTile->setGradientBeginColor(Qt::blue);
    gradientTile->setGradientEndColor(Qt::yellow);
    // Clicking tile 0 focuses it, which draws the focus frame checked at x 1.
    control->click(control->tile(0));

    const QImage image = control->grab().toImage();
    QCOMPARE(image.pixelColor(75, 30), Fill);
    QCOMPARE(image.pixelColor(1, 30), QColor(Qt::black));   // focus frame
    QCOMPARE(image.pixelColor(75, 100), QColor(Qt::white)); // hidden group: background
    // x 300 lies inside the large tile; the checks say the gradient runs from blue at the top to
    // yellow at the bottom.
    const QColor top = image.pixelColor(300, 1);
    const QColor bottom = image.pixelColor(300, 58);
    QVERIFY(top.blue() > 200 && top.red() < 60);
    QVERIFY(bottom.red() > 200 && bottom.blue() < 60);
}

// Each placement gives the third of the 150 x 60 tile where the text's ink must centre.
void TestTileControl::textPlacement_data() {
    QTest::addColumn<TilePlacement>("placement");
    QTest::addColumn<int>("column"); // expected third of the tile: 0 left .. 2 right
    QTest::addColumn<int>("row");    // 0 top .. 2 bottom

    QTest::newRow("top left") << TilePlacement::TopLeft << 0 << 0;
    QTest::newRow("top centre") << TilePlacement::TopCenter << 1 << 0;
    QTest::newRow("top right") << TilePlacement::TopRight << 2 << 0;
    QTest::newRow("middle left") << TilePlacement::MiddleLeft << 0 << 1;
    QTest::newRow("middle centre") << TilePlacement::MiddleCenter << 1 << 1;
    QTest::newRow("middle right") << TilePlacement::MiddleRight << 2 << 1;
    QTest::newRow("bottom left") << TilePlacement::BottomLeft << 0 << 2;
    QTest::newRow("bottom centre") << TilePlacement::BottomCenter << 1 << 2;
    QTest::newRow("bottom right") << TilePlacement::BottomRight << 2 << 2;
}

// The tile fills the whole 150 x 60 control, so any pixel that is not Fill is ink from the
// one-character text.
void TestTileControl::textPlacement() {
    QFETCH(TilePlacement, placement);
    QFETCH(int, column);
    QFETCH(int, row);

    auto control = makeControl(150, 60);
    control->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    addGroups(*control, {QStringLiteral("R")});
    Tile* tile = control->tile(0);
    tile->setText(tileSlot::visitCode, QStringLiteral("8"));
    tile->setTextPlacement(tileSlot::visitCode, placement);

    const QImage image = control->grab().toImage();
    const QRect ink = inkBox(image, QRect(0, 0, 150, 60), Fill);
    QVERIFY(!ink.isNull());
    // Thirds are 50 pixels across and 20 high, so ink centred near x 140, y 10 gives column 2, row
    // 0: top right.
    QCOMPARE(ink.center().x() / 50, column);
    QCOMPARE(ink.center().y() / 20, row);
}

// Each row gives an analysis type, the number of lines it must be drawn on, whether the font must
// shrink below 20 pt, and whether the text must end in an ellipsis.
void TestTileControl::analysisTypeFitsItsTile_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("shrunk"); // below the 20 points asked for
    QTest::addColumn<bool>("elided");

    QTest::newRow("short: 20 pt") << "NFS" << 1 << false << false;
    QTest::newRow("one word too wide at 20 pt") << "HEMOGRAMME" << 1 << true << false;
    QTest::newRow("two words") << "CHOLESTEROL TOTAL" << 2 << true << false;
    QTest::newRow("two words again") << "GROUPAGE SANGUIN" << 2 << true << false;
    QTest::newRow("one word too wide at 11 pt") << "ÉLECTROPHORÈSE" << 2 << true << false;
    QTest::newRow("beyond two lines") << "ÉLECTROPHORÈSE DES PROTÉINES" << 2 << true << true;
}

// An analysis tile as the board makes it: 140 x 63 in the main window's face, the type in its
// own 20 point regular font in the middle. Whatever its length, the type is drawn whole inside
// the tile, or cut with "…" only beyond two lines.
void TestTileControl::analysisTypeFitsItsTile() {
    QFETCH(QString, type);
    QFETCH(int, lines);
    QFETCH(bool, shrunk);
    QFETCH(bool, elided);

    registerStationFonts();
    TileControl area;
    area.setFont(pixelFont(QStringLiteral("Arabic Transparent"), 16, true));
    area.setItemSize(QSize(140, 63));
    // One pixel wider than the tile, so a single 140-pixel column fits.
    area.resize(141, 70);
    Tile* tile = area.addTile(area.addGroup());
    tile->setGradientBeginColor(Qt::white);
    tile->setGradientEndColor(Qt::white);
    // Ticket and visit code at the top in the general font, blue here to tell them apart.
    tile->setFontColor(Qt::blue);
    tile->setText(tileSlot::ticket, QStringLiteral("12"));
    tile->setText(tileSlot::visitCode, QStringLiteral("12/12/2026002"));
    tile->setTextPlacement(tileSlot::visitCode, TilePlacement::TopRight);
    tile->setText(tileSlot::analysisType, type);
    tile->setTextFontSize(tileSlot::analysisType, 20);
    tile->setTextBold(tileSlot::analysisType, false);
    tile->setTextColor(tileSlot::analysisType, Qt::black);
    tile->setTextPlacement(tileSlot::analysisType, TilePlacement::MiddleCenter);
    // 11 is the smallest size the type may shrink to, as the checks below require.
    tile->setTextShrinkToFit(tileSlot::analysisType, 11);

    const QImage image = area.grab().toImage();
    const TileText& slot = tile->textSlot(2);
    QVERIFY(slot.drawn);
    const int points = slot.drawn->font.pointSize();
    // drawn holds the text and font last painted, with line breaks as '\n'.
    QCOMPARE(slot.drawn->text.split(u'\n').size(), lines);
    QCOMPARE(points < 20, shrunk);
    QVERIFY(points >= 11);
    if (lines == 2)
        QCOMPARE(points, 11);
    QCOMPARE(slot.drawn->text.endsWith(u'…'), elided);
    // Breaking into lines can replace or drop spaces, so spaces are ignored when comparing with
    // the full type.
    if (!elided)
        QCOMPARE(slot.drawn->text.simplified().remove(u' '), type.simplified().remove(u' '));

    // Nothing is clipped: the ink stays clear of the tile's edges.
    const QRect tileRect(0, 0, 140, 63);
    // Shrinking the tile rectangle by one pixel on each side requires a margin of at least one
    // pixel around all the ink.
    const QRect ink = inkBox(image, tileRect, Qt::white);
    QVERIFY(!ink.isNull());
    QVERIFY2(tileRect.adjusted(1, 1, -1, -1).contains(ink),
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    // The type stays under the texts at the top.
    QRect top;
    QRect middle;
    // Blue-dominant pixels belong to the ticket and visit code, and other dark pixels to the black
    // type; the white fill falls in neither.
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 140; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() - pixel.red() > 40)
                top |= QRect(x, y, 1, 1);
            else if (pixel.lightness() < 200)
                middle |= QRect(x, y, 1, 1);
        }
    QVERIFY(!top.isNull() && !middle.isNull());
    QVERIFY2(middle.top() > top.bottom(),
             qPrintable(QStringLiteral("type from row %1, top texts down to row %2")
                            .arg(middle.top())
                            .arg(top.bottom())));

    // A one-line type that has to shrink is as large as it can be: one point more would not fit.
    if (lines == 1 && shrunk) {
        // 132 is the width the test takes as available for the type; one point more must exceed
        // it.
        QFont larger = slot.drawn->font;
        larger.setPointSize(points + 1);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(type) > 132);
    }
}

// Each row pairs a ticket with a visit code of different lengths, up to two long ones and an
// eleven-digit ticket.
void TestTileControl::cornerTextsNeverOverlap_data() {
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("visit");
    QTest::newRow("as usual") << "12"
                              << "12/12/2026002";
    QTest::newRow("four digits, eleven characters") << "1234"
                                                    << "V0000000001";
    QTest::newRow("both long") << "123456"
                               << "02/03/2026A00XYZ";
    QTest::newRow("a long ticket") << "12345678901"
                                   << "001";
}

// The ticket and the visit code share the top row of an analysis tile: whatever their lengths,
// they are fitted (shrunk, then broken) into parts of it and never run into each other.
void TestTileControl::cornerTextsNeverOverlap() {
    QFETCH(QString, ticket);
    QFETCH(QString, visit);
    registerStationFonts();
    TileControl area;
    area.setFont(pixelFont(QStringLiteral("Arabic Transparent"), 16, true));
    area.setItemSize(QSize(140, 63));
    area.resize(141, 70);
    Tile* tile = area.addTile(area.addGroup());
    tile->setGradientBeginColor(Qt::white);
    tile->setGradientEndColor(Qt::white);
    tile->setText(tileSlot::ticket, ticket);
    tile->setTextColor(tileSlot::ticket, Qt::blue);
    tile->setText(tileSlot::visitCode, visit);
    tile->setTextColor(tileSlot::visitCode, Qt::red);
    tile->setTextPlacement(tileSlot::visitCode, TilePlacement::TopRight);
    // Both corner texts may shrink down to 6 pt before they are broken.
    tile->setTextShrinkToFit(tileSlot::ticket, 6);
    tile->setTextShrinkToFit(tileSlot::visitCode, 6);

    const QImage image = area.grab().toImage();
    QRect blue;
    QRect red;
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 140; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A difference of 60 separates blue ticket ink from red visit ink; the white fill and
            // grey anti-aliased edges pass neither test.
            if (pixel.blue() - pixel.red() > 60)
                blue |= QRect(x, y, 1, 1);
            else if (pixel.red() - pixel.blue() > 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY(!blue.isNull() && !red.isNull());
    // The ticket is drawn at the left and the visit code at the top right, so the blue ink must
    // end before the red begins.
    QVERIFY2(
        blue.right() < red.left(),
        qPrintable(
            QStringLiteral("ticket to x %1, visit from %2").arg(blue.right()).arg(red.left())));
    // Both texts must have been drawn, and fitted by shrinking or breaking, never cut with an
    // ellipsis.
    for (const int slot : {tileSlot::ticket, tileSlot::visitCode}) {
        QVERIFY(tile->textSlot(slot).drawn);
        QVERIFY(!tile->textSlot(slot).drawn->text.contains(u'…'));
    }
}

// One column of six rows is 6 x 61 - 1 = 365 high, so a 200-pixel view can scroll 165.
void TestTileControl::scrolling() {
    auto control = makeControl(150, 200);
    addGroups(*control, {QStringLiteral("RRRRRR")}); // 6 rows of 61 pixels: 365 high
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    QCOMPARE(control->maxScrollPosition(), 165);
    QVERIFY(control->scrollUpButton().isNull());
    QVERIFY(!control->scrollDownButton().isNull());

    // The down button scrolls one row of 61, so tile 1 is now at the top, and tileRect gives view
    // coordinates.
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, control->scrollDownButton().center());
    QCOMPARE(control->scrollPosition(), 61);
    QVERIFY(!control->scrollUpButton().isNull());
    QCOMPARE(control->tileAt(QPoint(20, 20)), control->tile(1));
    QCOMPARE(control->tileRect(control->tile(1)), regular(0, 0));

    // A delta of -240 is two wheel notches down; the position clamps at the maximum, 165, and the
    // down button goes away.
    QWheelEvent down(QPointF(20, 100), control->mapToGlobal(QPointF(20, 100)), QPoint(),
                     QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control.get(), &down);
    QCOMPARE(control->scrollPosition(), 165);
    QVERIFY(control->scrollDownButton().isNull());

    // A rebuild that leaves less content brings the view back within it.
    control->removeAllTiles();
    // With no content the maximum drops to 0 and the position is pulled back to it.
    QCOMPARE(control->maxScrollPosition(), 0);
    QCOMPARE(control->scrollPosition(), 0);
}

// Tiles added while the board is on screen repaint only where they land; what reaches
// the screen must still be the whole picture.
void TestTileControl::screenMatchesFullPaintWhileGrowing() {
    // Three columns at width 453; every third tile from index 1 is large, so rows wrap unevenly as
    // tiles arrive.
    auto control = makeControl(453, 200);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    TileGroup* group = control->addGroup();
    for (int i = 0; i < 9; ++i) {
        Tile* tile = control->addTile(group);
        tile->setText(tileSlot::ticket, QString::number(i));
        if (i % 3 == 1)
            tile->setSize(TileSize::Large);
        // Pumping events after each tile lets each partial repaint reach the screen before the
        // next change.
        QCoreApplication::processEvents();
    }
    // Moving focus to tile 4 adds one more partial repaint for the focus frame.
    control->click(control->tile(4));
    QCoreApplication::processEvents();

    // Both images are converted to RGB32 so that QImage's comparison looks at pixels rather than
    // at formats.
    const QImage onScreen = control->screen()
                                ->grabWindow(control->winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    const QImage full = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), full.size());
    QCOMPARE(onScreen, full);
}

STATION_TEST_MAIN(TestTileControl)
#include "test_tilecontrol.moc"
