// The public display window: its bands, colours, fonts and texts as drawn offscreen, and closing.
#include "StationTestMain.h"
#include "WidgetParts.h"
#include "platform/widgets/DigitalClock.h"
#include "platform/widgets/Fonts.h"
#include "ui/PublicDisplay.h"
#include "ui/RecentCallsStrip.h"

#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

namespace {

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// Lays the window out at its design size, or another width, without showing it.
void layOut(PublicDisplay& display, int width = 1023) {
    // 623 is the design client height, which the five bands in bandsFromTopToBottom_data fill
    // exactly: 129 + 77 + 280 + 62 + 75 = 623.
    display.resize(width, 623);
    // Activating the top layout and then every nested one sets child geometries at once, without
    // waiting for the event loop, so rectangles can be read from a window that was never shown.
    display.layout()->activate();
    for (QLayout* inner : display.findChildren<QLayout*>())
        inner->activate();
}

// Maps the child's origin up through its parents, so that its rectangle shares one coordinate
// system with the grabbed image and with the expected design rectangles.
QRect inWindow(const QWidget* child, const QWidget* window) {
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// Counts exact matches only, over the inclusive area. Antialiased edge pixels blend with the
// background and are not counted, so the thresholds below measure solid ink.
int countPixels(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

// The smallest rectangle holding every pixel of that colour inside the area.
QRect inkOf(const QImage& image, const QRect& area, const QColor& colour) {
    // A default QRect is null, and a union with a null rectangle gives the other one, so the first
    // match seeds the box. With no match it stays null, which callers test with isNull.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Same steps as layOut, but sets both dimensions, for the screen sizes whose height differs from
// 623.
void layOutAt(PublicDisplay& display, QSize size) {
    display.resize(size);
    display.layout()->activate();
    for (QLayout* inner : display.findChildren<QLayout*>())
        inner->activate();
}

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function, ahead of every PublicDisplay constructed below.
    void initTestCase() { registerStationFonts(); }

    void createdHiddenWithItsInitialTexts() {
        PublicDisplay display;
        QVERIFY(!display.isVisible());
        QVERIFY(display.isWindow());
        // The maximized state is already set while hidden, so the first show opens the window
        // maximized.
        QVERIFY(display.windowState() & Qt::WindowMaximized);
        QCOMPARE(display.windowTitle(), QString());
        // Before any call the ticket reads "0" and the analysis text is empty.
        QCOMPARE(display.shownTicket(), QStringLiteral("0"));
        QCOMPARE(display.shownAnalysis(), QString());
        QCOMPARE(part<QLabel>(display, "ticketCaption")->text(), QStringLiteral("التذكرة رقم"));
        QVERIFY(part<QLabel>(display, "topPicture")->pixmap().isNull());
    }

    void bandsFromTopToBottom_data() {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QRect>("geometry");
        // Design client size 1023 x 623: the number band takes what the four others leave.
        QTest::newRow("topBand") << "topBand" << QRect(0, 0, 1023, 129);
        // The picture fills its band exactly, and each label below fills its own band, so each
        // pair of rows shares one rectangle.
        QTest::newRow("topPicture") << "topPicture" << QRect(0, 0, 1023, 129);
        QTest::newRow("ticketCaption") << "ticketCaption" << QRect(0, 129, 1023, 77);
        QTest::newRow("numberBand") << "numberBand" << QRect(0, 206, 1023, 280);
        QTest::newRow("numberLabel") << "numberLabel" << QRect(0, 206, 1023, 280);
        QTest::newRow("clockBand") << "clockBand" << QRect(0, 486, 1023, 62);
        // The clock is 65 pixels tall against its band's 62. It starts at 485, one row above the
        // band's 486, and ends at 549, two rows past the band's last row 547, so it overhangs both
        // edges.
        QTest::newRow("clock") << "clock" << QRect(8, 485, 203, 65);
        // 960 + 63 = 1023: the emblem is flush with the window's right edge and exactly as tall as
        // the clock band.
        QTest::newRow("emblemImage") << "emblemImage" << QRect(960, 486, 63, 62);
        QTest::newRow("analysisBand") << "analysisBand" << QRect(0, 548, 1023, 75);
        QTest::newRow("analysisLabel") << "analysisLabel" << QRect(0, 548, 1023, 75);
    }

    void bandsFromTopToBottom() {
        QFETCH(QString, band);
        QFETCH(QRect, geometry);
        PublicDisplay display;
        layOut(display);
        // Only the fetched row's widget is compared. The table maps each data tag to its child,
        // with the widget type each one is looked up as.
        const QHash<QString, QWidget*> parts{
            {QStringLiteral("topBand"), part<QWidget>(display, "topBand")},
            {QStringLiteral("topPicture"), part<QLabel>(display, "topPicture")},
            {QStringLiteral("ticketCaption"), part<QLabel>(display, "ticketCaption")},
            {QStringLiteral("numberBand"), part<QWidget>(display, "numberBand")},
            {QStringLiteral("numberLabel"), part<QLabel>(display, "numberLabel")},
            {QStringLiteral("clockBand"), part<QWidget>(display, "clockBand")},
            {QStringLiteral("emblemImage"), part<QLabel>(display, "emblemImage")},
            {QStringLiteral("clock"), part<DigitalClock>(display, "clock")},
            {QStringLiteral("analysisBand"), part<QWidget>(display, "analysisBand")},
            {QStringLiteral("analysisLabel"), part<QLabel>(display, "analysisLabel")}};
        QCOMPARE(inWindow(parts.value(band), &display), geometry);
    }

    void fontsAndAlignment() {
        PublicDisplay display;
        // Children that set no font of their own inherit the window's, so this is the face any
        // unset part uses.
        QCOMPARE(display.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(display.font().pixelSize(), 11);
        QCOMPARE(part<QLabel>(display, "ticketCaption")->font().family(),
                 QStringLiteral("Calibri"));
        QCOMPARE(part<QLabel>(display, "ticketCaption")->font().pixelSize(), 57);
        QCOMPARE(part<QLabel>(display, "ticketCaption")->alignment(),
                 Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(part<QLabel>(display, "numberLabel")->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(part<QLabel>(display, "numberLabel")->font().pixelSize(), 280);
        QCOMPARE(part<QLabel>(display, "numberLabel")->alignment(), Qt::AlignCenter);
        QCOMPARE(part<DigitalClock>(display, "clock")->font().pixelSize(), 48);
        QCOMPARE(part<QLabel>(display, "analysisLabel")->font().family(),
                 QStringLiteral("Calibri"));
        QCOMPARE(part<QLabel>(display, "analysisLabel")->font().pixelSize(), 53);
        QVERIFY(part<QLabel>(display, "analysisLabel")->font().bold());
        QCOMPARE(part<QLabel>(display, "analysisLabel")->alignment(),
                 Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(!part<QLabel>(display, "analysisLabel")->wordWrap());
        // The faces actually drawn: Tahoma itself, and Carlito for Calibri.
        QCOMPARE(QFontInfo(part<QLabel>(display, "numberLabel")->font()).family(),
                 QStringLiteral("Tahoma"));
        QCOMPARE(QFontInfo(part<QLabel>(display, "analysisLabel")->font()).family(),
                 QStringLiteral("Carlito"));
    }

    void arabicCaptionIsDrawnWithAnArabicFace() {
        PublicDisplay display;
        QTextLayout text(part<QLabel>(display, "ticketCaption")->text(),
                         part<QLabel>(display, "ticketCaption")->font());
        // A single line is laid out, so the whole caption is shaped at once, and glyphRuns then
        // splits it into one run per font actually used.
        text.beginLayout();
        text.createLine();
        text.endLayout();
        const QList<QGlyphRun> runs = text.glyphRuns();
        // Every letter is drawn by the Arabic face (only the space may come from Carlito), and
        // none is the missing-glyph box (glyph 0).
        int arabicGlyphs = 0;
        for (const QGlyphRun& run : runs) {
            const QString family = run.rawFont().familyName();
            // A run from any other face may hold only one glyph, which is the space the comment
            // above allows.
            QVERIFY2(family == QLatin1String(arabicFamily) || run.glyphIndexes().size() == 1,
                     qPrintable(family));
            if (family == QLatin1String(arabicFamily))
                arabicGlyphs += int(run.glyphIndexes().size());
            // Glyph index 0 is the font's missing-glyph box, so no drawn character may map to it.
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY(glyph != 0);
        }
        QVERIFY(arabicGlyphs >= 10); // the ten letters
    }

    void coloursAsDrawn() {
        PublicDisplay display;
        // The texts are set before layout and grab, so the digits and the analysis text are
        // painted into the image.
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("305"));
        part<QLabel>(display, "analysisLabel")->setText(QStringLiteral("BIOCHIMIE"));
        layOut(display);
        // grab renders the widget tree offscreen, even though the window was never shown.
        const QImage image = display.grab().toImage();
        const QColor teal = rgb(0, 126, 153);
        // Each sample point is picked to land on background only. (500,60) lies inside the 129-row
        // top band. x = 5 lies left of the centred caption and digits. (500,500) falls between the
        // clock (x 8 to 210) and the emblem (from 960).
        QCOMPARE(image.pixelColor(500, 60), teal);            // top band
        QCOMPARE(image.pixelColor(5, 140), teal);             // beside the caption
        QCOMPARE(image.pixelColor(5, 300), teal);             // number band
        QCOMPARE(image.pixelColor(500, 500), teal);           // clock band
        // (100,487) lies inside the clock's rectangle, one row below the band's top.
        QCOMPARE(image.pixelColor(100, 487), rgb(255, 0, 0)); // clock face
        QCOMPARE(image.pixelColor(5, 615), rgb(0, 64, 128));  // analysis band
        // Yellow digits, white caption, white clock digits, white analysis text.
        QVERIFY(countPixels(image, QRect(0, 206, 1023, 280), rgb(255, 242, 6)) > 5000);
        QVERIFY(countPixels(image, QRect(0, 129, 1023, 77), Qt::white) > 300);
        QVERIFY(countPixels(image, QRect(8, 486, 203, 62), Qt::white) > 200);
        QVERIFY(countPixels(image, QRect(0, 548, 1023, 75), Qt::white) > 300);
        // The caption sits at the bottom of its band, centred.
        QCOMPARE(countPixels(image, QRect(0, 129, 1023, 20), Qt::white), 0);
        QCOMPARE(countPixels(image, QRect(0, 129, 300, 77), Qt::white), 0);
    }

    void analysisTypeWiderThanTheScreen_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("shrunk"); // below its 53 pixels
        QTest::addColumn<bool>("elided");

        // The rows narrow the window step by step: 1023 fits at 53 pixels; 640 needs a smaller
        // font; 400 also needs a second line; at 320, thirty wide W's still overflow two lines and
        // end in an ellipsis.
        QTest::newRow("fits") << 1023 << "CHOLESTEROL TOTAL" << 1 << false << false;
        QTest::newRow("shrunk on one line")
            << 640 << "ÉLECTROPHORÈSE DES PROTÉINES" << 1 << true << false;
        QTest::newRow("two lines") << 400 << "ÉLECTROPHORÈSE DES PROTÉINES" << 2 << true << false;
        QTest::newRow("beyond two lines") << 320 << QString(30, u'W') << 2 << true << true;
    }

    // The analysis band draws a type too wide for the screen whole: smaller, then on two lines
    // that fill the band's height; the window does not grow past the screen for it.
    void analysisTypeWiderThanTheScreen() {
        QFETCH(int, width);
        QFETCH(QString, type);
        QFETCH(int, lines);
        QFETCH(bool, shrunk);
        QFETCH(bool, elided);

        PublicDisplay display;
        part<QLabel>(display, "analysisLabel")->setText(type);
        // Checked before the resize: a top-level layout keeps the window at least its minimum size
        // hint. This check makes sure the width passed to layOut is the width the window actually
        // takes.
        QVERIFY(display.minimumSizeHint().width() <= width);
        layOut(display, width);
        QCOMPARE(part<QLabel>(display, "analysisLabel")->width(), width);

        // fitted() gives the lines and the font the label draws with, so line count, shrinking and
        // elision are read directly rather than inferred from pixels.
        const FittedText shown = part<FitLabel>(display, "analysisLabel")->fitted();
        QCOMPARE(shown.lines.size(), lines);
        QCOMPARE(shown.font.pixelSize() < 53, shrunk);
        QCOMPARE(shown.lines.last().endsWith(u'…'), elided);
        if (!elided)
            QCOMPARE(shown.lines.join(QString()).remove(u' '), QString(type).remove(u' '));

        // White letters clear of the band's edges: nothing cut off at the sides or the bottom.
        const QImage image = display.grab().toImage();
        const QRect band = inWindow(part<QLabel>(display, "analysisLabel"), &display);
        QRect ink;
        // Any pixel that is not the band's blue counts as ink, antialiased edges included, so the
        // box below is the text's full extent.
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (image.pixelColor(x, y) != rgb(0, 64, 128))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isNull());
        // Only the sides and the bottom must keep one clear pixel; the top edge is not adjusted,
        // so ink may reach the band's first row.
        QVERIFY2(band.adjusted(1, 0, -1, -1).contains(ink),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 in band %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(band.x())
                                .arg(band.y())
                                .arg(band.width())
                                .arg(band.height())));
        // Still centred under the number.
        QVERIFY(qAbs(ink.center().x() - band.center().x()) <= 2);
    }

    void emblemAtTheRightOfTheClockBand() {
        PublicDisplay display;
        layOut(display);
        // The resource is checked first, so that a missing picture fails with its own message
        // rather than as a size mismatch.
        QVERIFY2(!QPixmap(QStringLiteral(":/images/emblem50x56.png")).isNull(),
                 "no emblem picture in the resources");
        QCOMPARE(part<QLabel>(display, "emblemImage")->pixmap().size(), QSize(50, 56));
        QCOMPARE(part<QLabel>(display, "emblemImage")->alignment(), Qt::AlignLeft | Qt::AlignTop);
        const QImage image = display.grab().toImage();
        // The label aligns its pixmap top-left, so the 50 × 56 picture occupies x 960 to 1009 and
        // y 486 to 541 of the window.
        QVERIFY(countPixels(image, QRect(960, 486, 50, 56), Qt::white) > 100);
    }

    void clockShowsTheTimeEverySecond() {
        PublicDisplay display;
        // The text already has the hh:mm:ss form right after construction, before the timer has
        // fired once.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(part<DigitalClock>(display, "clock")->text())
                    .hasMatch());
        QVERIFY(part<DigitalClock>(display, "clock")->timer()->isActive());
        QCOMPARE(part<DigitalClock>(display, "clock")->timer()->interval(), 1000);
        QCOMPARE(part<DigitalClock>(display, "clock")->alignment(), Qt::AlignCenter);
    }

    void closingHidesAndKeepsTheTexts() {
        PublicDisplay display;
        QSignalSpy closed(&display, &PublicDisplay::closed);
        bool hiddenWhenSignalled = false;
        connect(&display, &PublicDisplay::closed, this,
                [&] { hiddenWhenSignalled = !display.isVisible(); });
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("42"));
        part<QLabel>(display, "analysisLabel")->setText(QStringLiteral("HEMATOLOGIE"));
        // close() returns true only when the close event is accepted.
        QVERIFY(display.close());
        QVERIFY(!display.isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(hiddenWhenSignalled);
        // A call while hidden changes the texts without showing the window.
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("43"));
        QVERIFY(!display.isVisible());
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.shownTicket(), QStringLiteral("43"));
        QCOMPARE(display.shownAnalysis(), QStringLiteral("HEMATOLOGIE"));
        QVERIFY(display.close());
        // Each close emits closed once, so two show-and-close rounds give a count of 2.
        QCOMPARE(closed.count(), 2);
    }

    void recentCallsStripIsOffByDefault() {
        PublicDisplay display;
        layOut(display);
        // isVisibleTo checks the strip's own hidden flag relative to the window, which still works
        // while the window itself is hidden, when isVisible would be false for every child.
        QVERIFY(!display.recentCallsStrip().isVisibleTo(&display));
        // With the strip hidden, the number label keeps the full 1023-pixel width from the band
        // layout.
        QCOMPARE(inWindow(part<QLabel>(display, "numberLabel"), &display),
                 QRect(0, 206, 1023, 280));
    }

    void recentCallsNewestFirstWithoutRepeats() {
        RecentCallsStrip strip;
        strip.addCall(QStringLiteral("12"), QStringLiteral("BIOCHIMIE"));
        strip.addCall(QStringLiteral("13"), QStringLiteral("HEMATOLOGIE"));
        // The same ticket with the same analysis again adds no row, so the list stays 13, 12.
        strip.addCall(QStringLiteral("13"), QStringLiteral("HEMATOLOGIE")); // a recall
        QCOMPARE(strip.tickets(), (QStringList{QStringLiteral("13"), QStringLiteral("12")}));
        // The same ticket with a different analysis is added as a new row, giving 13, 13, 12.
        strip.addCall(QStringLiteral("13"), QStringLiteral("SEROLOGIE")); // another analysis
        strip.addCall(QStringLiteral("14"), QStringLiteral("BIOCHIMIE"));
        strip.addCall(QStringLiteral("15"), QStringLiteral("BIOCHIMIE"));
        // After 14 and 15 the list would hold five calls, but only four rows are kept. The oldest,
        // 12, falls off, leaving 15, 14, 13, 13.
        QCOMPARE(strip.tickets(), (QStringList{QStringLiteral("15"), QStringLiteral("14"),
                                               QStringLiteral("13"), QStringLiteral("13")}));
        QCOMPARE(strip.numberLabels().first()->text(), QStringLiteral("15"));
        QCOMPARE(strip.numberLabels().last()->text(), QStringLiteral("13"));
    }

    // At each screen size: the main number keeps its font and is drawn whole, the strip's rows
    // sit beside it without overlapping it or each other, and each row's texts stay in it.
    void recentCallsLayout_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("3840x2160") << QSize(3840, 2160);
    }

    void recentCallsLayout() {
        QFETCH(QSize, size);
        PublicDisplay display;
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("1305"));
        part<QLabel>(display, "analysisLabel")->setText(QStringLiteral("BIOCHIMIE"));
        display.recentCallsStrip().show();
        const QStringList analyses{QStringLiteral("BIOCHIMIE"), QStringLiteral("HEMATOLOGIE"),
                                   QStringLiteral("SEROLOGIE"),
                                   QStringLiteral("HORMONOLOGIE ET IMMUNOLOGIE SPECIALISEE"),
                                   QStringLiteral("PARASITOLOGIE")};
        // Tickets 1301 to 1305 are added oldest first, so the strip keeps 1305 down to 1302, and
        // row 1 holds 1304 with the long name at index 3.
        for (int i = 0; i < analyses.size(); ++i)
            display.recentCallsStrip().addCall(QString::number(1301 + i), analyses[i]);
        display.recentCallsStrip().blinkTimer()->stop(); // drawn in its shown state
        layOutAt(display, size);
        const QImage image = display.grab().toImage();
        const QColor yellow = rgb(255, 242, 6);

        // The main number keeps 280 pixels at every size: the strip takes width beside it, not
        // font size from it.
        QCOMPARE(part<QLabel>(display, "numberLabel")->font().pixelSize(), 280);
        const QRect number = inWindow(part<QLabel>(display, "numberLabel"), &display);
        const QRect strip = inWindow(&display.recentCallsStrip(), &display);
        QVERIFY(!number.intersects(strip));
        // The strip spans exactly the number label's vertical range.
        QCOMPARE(strip.top(), number.top());
        QCOMPARE(strip.bottom(), number.bottom());
        // The main number is whole: its ink does not touch its label's edges, and is as tall
        // at every size (a digit of Tahoma at 280 pixels).
        const QRect ink = inkOf(image, number, yellow);
        // adjusted(1, 1, -1, -1) requires one clear pixel on every side, so no stroke is clipped
        // by the label.
        QVERIFY(number.adjusted(1, 1, -1, -1).contains(ink));
        QVERIFY2(ink.height() > 180 && ink.height() < 230,
                 qPrintable(QString::number(ink.height())));

        QCOMPARE(display.recentCallsStrip().tickets(),
                 (QStringList{QStringLiteral("1305"), QStringLiteral("1304"),
                              QStringLiteral("1303"), QStringLiteral("1302")}));
        QRect previous;
        // Each row is the parent widget of its number label. Rows must lie inside the strip and
        // sit strictly below the previous row, in newest-first order.
        for (int i = 0; i < RecentCallsStrip::rowCount; ++i) {
            const QRect row =
                inWindow(display.recentCallsStrip().numberLabels()[i]->parentWidget(), &display);
            QVERIFY(strip.contains(row));
            QVERIFY(!row.intersects(previous));
            QVERIFY(previous.isNull() || row.top() > previous.bottom());
            previous = row;
            const QRect rowNumber =
                inWindow(display.recentCallsStrip().numberLabels()[i], &display);
            const QRect rowAnalysis =
                inWindow(display.recentCallsStrip().analysisLabels()[i], &display);
            QVERIFY(!rowNumber.intersects(rowAnalysis));
            // Yellow ink in a row belongs to its number and white ink to its analysis, so each
            // colour's box must fall inside its own label.
            const QRect numberInk = inkOf(image, row, yellow);
            QVERIFY(!numberInk.isNull());
            QVERIFY(rowNumber.contains(numberInk));
            const QRect textInk = inkOf(image, row, Qt::white);
            QVERIFY(!textInk.isNull());
            QVERIFY(rowAnalysis.contains(textInk));
        }
        // The long name is drawn smaller, or cut, within its row.
        const auto* longName =
            qobject_cast<LineFitLabel*>(display.recentCallsStrip().analysisLabels()[1]);
        QVERIFY(longName);
        const FittedText drawn = longName->fitted();
        // The first fitted line, measured in the font actually drawn, must fit the label's
        // contents width, whether it was shrunk or cut.
        QVERIFY(QFontMetricsF(drawn.font).horizontalAdvance(drawn.lines.value(0)) <=
                longName->contentsRect().width());
    }

    void newestNumberBlinksThreeTimes() {
        PublicDisplay display;
        display.recentCallsStrip().show();
        layOutAt(display, QSize(1280, 720));
        RecentCallsStrip* strip = &display.recentCallsStrip();
        strip->addCall(QStringLiteral("41"), QStringLiteral("BIOCHIMIE"));
        strip->addCall(QStringLiteral("42"), QStringLiteral("HEMATOLOGIE"));
        // Adding a call starts the blink timer.
        QVERIFY(strip->blinkTimer()->isActive());
        const QColor yellow = rgb(255, 242, 6);
        // Grabbed first: the grab lays out what changed since.
        auto lit = [&](int row) {
            const QImage image = display.grab().toImage();
            return countPixels(image, inWindow(strip->numberLabels()[row], &display), yellow) > 100;
        };
        auto newestLit = [&] { return lit(0); };
        auto secondLit = [&] { return lit(1); };
        QStringList seen;
        // Right after the call, the newest number is lit, so the sequence starts with "on".
        seen << (newestLit() ? QStringLiteral("on") : QStringLiteral("off"));
        strip->blinkTimer()->stop(); // stepped by hand from here
        // blinkToggles steps follow the initial state. The expected seven entries mean six
        // toggles: three off/on pairs, ending lit.
        for (int i = 0; i < RecentCallsStrip::blinkToggles; ++i) {
            strip->blinkStep();
            seen << (newestLit() ? QStringLiteral("on") : QStringLiteral("off"));
            // Only row 0 toggles; the second row stays lit throughout.
            QVERIFY(secondLit()); // only the newest blinks
        }
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("on"),
                              QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off"),
                              QStringLiteral("on")}));
        // An extra step once the toggles are used up leaves the number lit.
        strip->blinkStep(); // nothing left: stays lit
        QVERIFY(newestLit());
        // Left to its timer, the blinking ends by itself, lit.
        strip->addCall(QStringLiteral("43"), QStringLiteral("SEROLOGIE"));
        // A new call restarts blinking. The timer must stop on its own within 5 seconds, leaving
        // the number lit.
        QTRY_VERIFY_WITH_TIMEOUT(!strip->blinkTimer()->isActive(), 5000);
        QVERIFY(newestLit());
    }

    // Not a check: the display with the recent calls, for the documentation.
    void saveRecentCallsScreenshot() {
        const QByteArray path = qgetenv("RECENT_CALLS_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set RECENT_CALLS_SCREENSHOT to a .png path to get a picture");
        PublicDisplay display;
        display.recentCallsStrip().show();
        for (const char* call :
             {"302 SEROLOGIE", "303 BIOCHIMIE", "304 HEMATOLOGIE", "305 BIOCHIMIE"}) {
            // Each entry splits on its one space into ticket and analysis; none of these names
            // contains a space.
            const QStringList parts = QString::fromLatin1(call).split(QLatin1Char(' '));
            display.recentCallsStrip().addCall(parts[0], parts[1]);
        }
        display.recentCallsStrip().blinkTimer()->stop();
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("305"));
        part<QLabel>(display, "analysisLabel")->setText(QStringLiteral("BIOCHIMIE"));
        layOutAt(display, QSize(1280, 720));
        // The picture format follows the file's suffix, hence the .png in the message above.
        QVERIFY(display.grab().save(QString::fromLocal8Bit(path)));
    }

    // Not a check: writes the window as drawn, for a look by eye.
    void saveScreenshot() {
        const QByteArray path = qgetenv("DISPLAY_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set DISPLAY_SCREENSHOT to a .png path to get a picture");
        PublicDisplay display;
        part<QLabel>(display, "numberLabel")->setText(QStringLiteral("305"));
        part<QLabel>(display, "analysisLabel")->setText(QStringLiteral("BIOCHIMIE"));
        layOut(display);
        QVERIFY(display.grab().save(QString::fromLocal8Bit(path)));
    }
};

STATION_TEST_MAIN(TestDisplay)
#include "test_display.moc"
