// The public display window: its bands, colours, fonts and texts as drawn offscreen, and closing.
#include "StationTestMain.h"
#include "WidgetParts.h"
#include "platform/widgets/DigitalClock.h"
#include "platform/widgets/Fonts.h"
#include "ui/Afficher_Numero.h"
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
void layOut(TFAfficher_Numero& display, int width = 1023) {
    display.resize(width, 623);
    display.layout()->activate();
    for (QLayout* inner : display.findChildren<QLayout*>())
        inner->activate();
}

QRect inWindow(const QWidget* child, const QWidget* window) {
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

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
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

void layOutAt(TFAfficher_Numero& display, QSize size) {
    display.resize(size);
    display.layout()->activate();
    for (QLayout* inner : display.findChildren<QLayout*>())
        inner->activate();
}

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerStationFonts(); }

    void createdHiddenWithItsInitialTexts() {
        TFAfficher_Numero display;
        QVERIFY(!display.isVisible());
        QVERIFY(display.isWindow());
        QVERIFY(display.windowState() & Qt::WindowMaximized);
        QCOMPARE(display.windowTitle(), QString());
        QCOMPARE(display.shownTicket(), QStringLiteral("0"));
        QCOMPARE(display.shownAnalysis(), QString());
        QCOMPARE(part<QLabel>(display, "cxLabel1")->text(), QStringLiteral("التذكرة رقم"));
        QVERIFY(part<QLabel>(display, "Image2")->pixmap().isNull());
    }

    void bandsFromTopToBottom_data() {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QRect>("geometry");
        // Design client size 1023 x 623: the number band takes what the four others leave.
        QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 1023, 129);
        QTest::newRow("Image2") << "Image2" << QRect(0, 0, 1023, 129);
        QTest::newRow("cxLabel1") << "cxLabel1" << QRect(0, 129, 1023, 77);
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 206, 1023, 280);
        QTest::newRow("Label1") << "Label1" << QRect(0, 206, 1023, 280);
        QTest::newRow("Panel4") << "Panel4" << QRect(0, 486, 1023, 62);
        QTest::newRow("ElClock1") << "ElClock1" << QRect(8, 485, 203, 65);
        QTest::newRow("Image1") << "Image1" << QRect(960, 486, 63, 62);
        QTest::newRow("Panel3") << "Panel3" << QRect(0, 548, 1023, 75);
        QTest::newRow("Label3") << "Label3" << QRect(0, 548, 1023, 75);
    }

    void bandsFromTopToBottom() {
        QFETCH(QString, band);
        QFETCH(QRect, geometry);
        TFAfficher_Numero display;
        layOut(display);
        const QHash<QString, QWidget*> parts{
            {QStringLiteral("Panel2"), part<QWidget>(display, "Panel2")},
            {QStringLiteral("Image2"), part<QLabel>(display, "Image2")},
            {QStringLiteral("cxLabel1"), part<QLabel>(display, "cxLabel1")},
            {QStringLiteral("Panel1"), part<QWidget>(display, "Panel1")},
            {QStringLiteral("Label1"), part<QLabel>(display, "Label1")},
            {QStringLiteral("Panel4"), part<QWidget>(display, "Panel4")},
            {QStringLiteral("Image1"), part<QLabel>(display, "Image1")},
            {QStringLiteral("ElClock1"), part<DigitalClock>(display, "ElClock1")},
            {QStringLiteral("Panel3"), part<QWidget>(display, "Panel3")},
            {QStringLiteral("Label3"), part<QLabel>(display, "Label3")}};
        QCOMPARE(inWindow(parts.value(band), &display), geometry);
    }

    void fontsAndAlignment() {
        TFAfficher_Numero display;
        QCOMPARE(display.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(display.font().pixelSize(), 11);
        QCOMPARE(part<QLabel>(display, "cxLabel1")->font().family(), QStringLiteral("Calibri"));
        QCOMPARE(part<QLabel>(display, "cxLabel1")->font().pixelSize(), 57);
        QCOMPARE(part<QLabel>(display, "cxLabel1")->alignment(),
                 Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(part<QLabel>(display, "Label1")->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(part<QLabel>(display, "Label1")->font().pixelSize(), 280);
        QCOMPARE(part<QLabel>(display, "Label1")->alignment(), Qt::AlignCenter);
        QCOMPARE(part<DigitalClock>(display, "ElClock1")->font().pixelSize(), 48);
        QCOMPARE(part<QLabel>(display, "Label3")->font().family(), QStringLiteral("Calibri"));
        QCOMPARE(part<QLabel>(display, "Label3")->font().pixelSize(), 53);
        QVERIFY(part<QLabel>(display, "Label3")->font().bold());
        QCOMPARE(part<QLabel>(display, "Label3")->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(!part<QLabel>(display, "Label3")->wordWrap());
        // The faces actually drawn: Tahoma itself, and Carlito for Calibri.
        QCOMPARE(QFontInfo(part<QLabel>(display, "Label1")->font()).family(),
                 QStringLiteral("Tahoma"));
        QCOMPARE(QFontInfo(part<QLabel>(display, "Label3")->font()).family(),
                 QStringLiteral("Carlito"));
    }

    void arabicCaptionIsDrawnWithAnArabicFace() {
        TFAfficher_Numero display;
        QTextLayout text(part<QLabel>(display, "cxLabel1")->text(),
                         part<QLabel>(display, "cxLabel1")->font());
        text.beginLayout();
        text.createLine();
        text.endLayout();
        const QList<QGlyphRun> runs = text.glyphRuns();
        // Every letter is drawn by the Arabic face (only the space may come from Carlito), and
        // none is the missing-glyph box (glyph 0).
        int arabicGlyphs = 0;
        for (const QGlyphRun& run : runs) {
            const QString family = run.rawFont().familyName();
            QVERIFY2(family == QLatin1String(arabicFamily) || run.glyphIndexes().size() == 1,
                     qPrintable(family));
            if (family == QLatin1String(arabicFamily))
                arabicGlyphs += int(run.glyphIndexes().size());
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY(glyph != 0);
        }
        QVERIFY(arabicGlyphs >= 10); // the ten letters
    }

    void coloursAsDrawn() {
        TFAfficher_Numero display;
        part<QLabel>(display, "Label1")->setText(QStringLiteral("305"));
        part<QLabel>(display, "Label3")->setText(QStringLiteral("BIOCHIMIE"));
        layOut(display);
        const QImage image = display.grab().toImage();
        const QColor teal = rgb(0, 126, 153);
        QCOMPARE(image.pixelColor(500, 60), teal);            // top band
        QCOMPARE(image.pixelColor(5, 140), teal);             // beside the caption
        QCOMPARE(image.pixelColor(5, 300), teal);             // number band
        QCOMPARE(image.pixelColor(500, 500), teal);           // clock band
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

        TFAfficher_Numero display;
        part<QLabel>(display, "Label3")->setText(type);
        QVERIFY(display.minimumSizeHint().width() <= width);
        layOut(display, width);
        QCOMPARE(part<QLabel>(display, "Label3")->width(), width);

        const FittedText shown = part<FitLabel>(display, "Label3")->fitted();
        QCOMPARE(shown.lines.size(), lines);
        QCOMPARE(shown.font.pixelSize() < 53, shrunk);
        QCOMPARE(shown.lines.last().endsWith(u'…'), elided);
        if (!elided)
            QCOMPARE(shown.lines.join(QString()).remove(u' '), QString(type).remove(u' '));

        // White letters clear of the band's edges: nothing cut off at the sides or the bottom.
        const QImage image = display.grab().toImage();
        const QRect band = inWindow(part<QLabel>(display, "Label3"), &display);
        QRect ink;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (image.pixelColor(x, y) != rgb(0, 64, 128))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isNull());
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
        TFAfficher_Numero display;
        layOut(display);
        QVERIFY2(!QPixmap(QStringLiteral(":/images/emblem50x56.png")).isNull(),
                 "no emblem picture in the resources");
        QCOMPARE(part<QLabel>(display, "Image1")->pixmap().size(), QSize(50, 56));
        QCOMPARE(part<QLabel>(display, "Image1")->alignment(), Qt::AlignLeft | Qt::AlignTop);
        const QImage image = display.grab().toImage();
        QVERIFY(countPixels(image, QRect(960, 486, 50, 56), Qt::white) > 100);
    }

    void clockShowsTheTimeEverySecond() {
        TFAfficher_Numero display;
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(part<DigitalClock>(display, "ElClock1")->text())
                    .hasMatch());
        QVERIFY(part<DigitalClock>(display, "ElClock1")->timer()->isActive());
        QCOMPARE(part<DigitalClock>(display, "ElClock1")->timer()->interval(), 1000);
        QCOMPARE(part<DigitalClock>(display, "ElClock1")->alignment(), Qt::AlignCenter);
    }

    void closingHidesAndKeepsTheTexts() {
        TFAfficher_Numero display;
        QSignalSpy closed(&display, &TFAfficher_Numero::FormClose);
        bool hiddenWhenSignalled = false;
        connect(&display, &TFAfficher_Numero::FormClose, this,
                [&] { hiddenWhenSignalled = !display.isVisible(); });
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        part<QLabel>(display, "Label1")->setText(QStringLiteral("42"));
        part<QLabel>(display, "Label3")->setText(QStringLiteral("HEMATOLOGIE"));
        QVERIFY(display.close());
        QVERIFY(!display.isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(hiddenWhenSignalled);
        // A call while hidden changes the texts without showing the window.
        part<QLabel>(display, "Label1")->setText(QStringLiteral("43"));
        QVERIFY(!display.isVisible());
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.shownTicket(), QStringLiteral("43"));
        QCOMPARE(display.shownAnalysis(), QStringLiteral("HEMATOLOGIE"));
        QVERIFY(display.close());
        QCOMPARE(closed.count(), 2);
    }

    void recentCallsStripIsOffByDefault() {
        TFAfficher_Numero display;
        layOut(display);
        QVERIFY(!display.recentCallsStrip().isVisibleTo(&display));
        QCOMPARE(inWindow(part<QLabel>(display, "Label1"), &display), QRect(0, 206, 1023, 280));
    }

    void recentCallsNewestFirstWithoutRepeats() {
        RecentCallsStrip strip;
        strip.addCall(QStringLiteral("12"), QStringLiteral("BIOCHIMIE"));
        strip.addCall(QStringLiteral("13"), QStringLiteral("HEMATOLOGIE"));
        strip.addCall(QStringLiteral("13"), QStringLiteral("HEMATOLOGIE")); // a recall
        QCOMPARE(strip.tickets(), (QStringList{QStringLiteral("13"), QStringLiteral("12")}));
        strip.addCall(QStringLiteral("13"), QStringLiteral("SEROLOGIE")); // another analysis
        strip.addCall(QStringLiteral("14"), QStringLiteral("BIOCHIMIE"));
        strip.addCall(QStringLiteral("15"), QStringLiteral("BIOCHIMIE"));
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
        TFAfficher_Numero display;
        part<QLabel>(display, "Label1")->setText(QStringLiteral("1305"));
        part<QLabel>(display, "Label3")->setText(QStringLiteral("BIOCHIMIE"));
        display.recentCallsStrip().show();
        const QStringList analyses{QStringLiteral("BIOCHIMIE"), QStringLiteral("HEMATOLOGIE"),
                                   QStringLiteral("SEROLOGIE"),
                                   QStringLiteral("HORMONOLOGIE ET IMMUNOLOGIE SPECIALISEE"),
                                   QStringLiteral("PARASITOLOGIE")};
        for (int i = 0; i < analyses.size(); ++i)
            display.recentCallsStrip().addCall(QString::number(1301 + i), analyses[i]);
        display.recentCallsStrip().blinkTimer()->stop(); // drawn in its shown state
        layOutAt(display, size);
        const QImage image = display.grab().toImage();
        const QColor yellow = rgb(255, 242, 6);

        QCOMPARE(part<QLabel>(display, "Label1")->font().pixelSize(), 280);
        const QRect number = inWindow(part<QLabel>(display, "Label1"), &display);
        const QRect strip = inWindow(&display.recentCallsStrip(), &display);
        QVERIFY(!number.intersects(strip));
        QCOMPARE(strip.top(), number.top());
        QCOMPARE(strip.bottom(), number.bottom());
        // The main number is whole: its ink does not touch its label's edges, and is as tall
        // at every size (a digit of Tahoma at 280 pixels).
        const QRect ink = inkOf(image, number, yellow);
        QVERIFY(number.adjusted(1, 1, -1, -1).contains(ink));
        QVERIFY2(ink.height() > 180 && ink.height() < 230,
                 qPrintable(QString::number(ink.height())));

        QCOMPARE(display.recentCallsStrip().tickets(),
                 (QStringList{QStringLiteral("1305"), QStringLiteral("1304"),
                              QStringLiteral("1303"), QStringLiteral("1302")}));
        QRect previous;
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
        QVERIFY(QFontMetricsF(drawn.font).horizontalAdvance(drawn.lines.value(0)) <=
                longName->contentsRect().width());
    }

    void newestNumberBlinksThreeTimes() {
        TFAfficher_Numero display;
        display.recentCallsStrip().show();
        layOutAt(display, QSize(1280, 720));
        RecentCallsStrip* strip = &display.recentCallsStrip();
        strip->addCall(QStringLiteral("41"), QStringLiteral("BIOCHIMIE"));
        strip->addCall(QStringLiteral("42"), QStringLiteral("HEMATOLOGIE"));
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
        seen << (newestLit() ? QStringLiteral("on") : QStringLiteral("off"));
        strip->blinkTimer()->stop(); // stepped by hand from here
        for (int i = 0; i < RecentCallsStrip::blinkToggles; ++i) {
            strip->blinkStep();
            seen << (newestLit() ? QStringLiteral("on") : QStringLiteral("off"));
            QVERIFY(secondLit()); // only the newest blinks
        }
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("on"),
                              QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off"),
                              QStringLiteral("on")}));
        strip->blinkStep(); // nothing left: stays lit
        QVERIFY(newestLit());
        // Left to its timer, the blinking ends by itself, lit.
        strip->addCall(QStringLiteral("43"), QStringLiteral("SEROLOGIE"));
        QTRY_VERIFY_WITH_TIMEOUT(!strip->blinkTimer()->isActive(), 5000);
        QVERIFY(newestLit());
    }

    // Not a check: the display with the recent calls, for the documentation.
    void saveRecentCallsScreenshot() {
        const QByteArray path = qgetenv("RECENT_CALLS_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set RECENT_CALLS_SCREENSHOT to a .png path to get a picture");
        TFAfficher_Numero display;
        display.recentCallsStrip().show();
        for (const char* call :
             {"302 SEROLOGIE", "303 BIOCHIMIE", "304 HEMATOLOGIE", "305 BIOCHIMIE"}) {
            const QStringList parts = QString::fromLatin1(call).split(QLatin1Char(' '));
            display.recentCallsStrip().addCall(parts[0], parts[1]);
        }
        display.recentCallsStrip().blinkTimer()->stop();
        part<QLabel>(display, "Label1")->setText(QStringLiteral("305"));
        part<QLabel>(display, "Label3")->setText(QStringLiteral("BIOCHIMIE"));
        layOutAt(display, QSize(1280, 720));
        QVERIFY(display.grab().save(QString::fromLocal8Bit(path)));
    }

    // Not a check: writes the window as drawn, for a look by eye.
    void saveScreenshot() {
        const QByteArray path = qgetenv("DISPLAY_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set DISPLAY_SCREENSHOT to a .png path to get a picture");
        TFAfficher_Numero display;
        part<QLabel>(display, "Label1")->setText(QStringLiteral("305"));
        part<QLabel>(display, "Label3")->setText(QStringLiteral("BIOCHIMIE"));
        layOut(display);
        QVERIFY(display.grab().save(QString::fromLocal8Bit(path)));
    }
};

STATION_TEST_MAIN(TestDisplay)
#include "test_display.moc"
