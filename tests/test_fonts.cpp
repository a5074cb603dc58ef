// The faces the windows draw with, judged from what is drawn: bold must come out bold.
#include "StationTestMain.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"

#include <QFile>
#include <QImage>
#include <QRawFont>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// Typical horizontal thickness of the strokes of dark text on a white area: the ink of each run
// of inked pixels along a row (anti-aliased edges count by their coverage), the median over all
// runs, so that the rows through stems count and the few along horizontal bars do not.
double strokeWidth(const QImage& image) {
    std::vector<double> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const double coverage = (255 - qGray(image.pixel(x, y))) / 255.0;
            const bool inked = coverage > 0.2;
            if (inked && !inRun)
                runs.push_back(0);
            inRun = inked;
            if (inked)
                runs.back() += coverage;
        }
    }
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// A status bar panel as the main window's "SERVEUR" panel, in black on white.
QImage statusPanel(const QString& text, bool bold) {
    StatusBar bar;
    bar.resize(80, 19);
    bar.setBackground(Qt::white);
    bar.addPanel(
        {text, 80, Qt::AlignHCenter, pixelFont(QStringLiteral("Tahoma"), 11, bold), Qt::black});
    return bar.grab().toImage();
}

// A patient tile of the review window: its area draws in the window's Tahoma, the ticket number
// in its own 24 point font.
QImage reviewTicket(const QString& ticket, bool bold) {
    TileControl area;
    area.setFont(pixelFont(QStringLiteral("Tahoma"), 11));
    area.setItemSize(QSize(150, 50));
    area.resize(301, 50);
    Tile* tile = area.addTile(area.addGroup());
    tile->setSize(TileSize::Large);
    tile->setGradientBeginColor(Qt::white);
    tile->setGradientEndColor(Qt::white);
    tile->setText(tileSlot::ticket, ticket);
    tile->setTextFontSize(tileSlot::ticket, 24);
    tile->setTextBold(tileSlot::ticket, bold);
    tile->setTextPlacement(tileSlot::ticket, TilePlacement::MiddleCenter);
    return area.grab().toImage();
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerStationFonts(); }

    void boldTahomaIsDrawnBold_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("status bar SERVEUR") << "status"
                                            << "SERVEUR";
        QTest::newRow("status bar IP") << "status"
                                       << "IP";
        QTest::newRow("review ticket number") << "tile"
                                              << "1234";
    }

    void boldTahomaIsDrawnBold() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        const auto draw = [&](bool bold) {
            return where == QLatin1String("status") ? statusPanel(text, bold)
                                                    : reviewTicket(text, bold);
        };
        const QImage regular = draw(false);
        const QImage bold = draw(true);
        const double regularWidth = strokeWidth(regular);
        const double boldWidth = strokeWidth(bold);
        QVERIFY(regularWidth > 0.5);
        // A real bold face has strokes well over half as thick again; one that only looks bold
        // by name draws them as the regular face does.
        QVERIFY2(boldWidth >= 1.5 * regularWidth,
                 qPrintable(QStringLiteral("regular %1 px, bold %2 px")
                                .arg(regularWidth, 0, 'f', 2)
                                .arg(boldWidth, 0, 'f', 2)));
    }

    // The bold stand-in keeps the widths of Tahoma Bold, as the package's bold face carries them,
    // so texts laid out for it still fit their panels.
    void boldTahomaKeepsTahomaBoldWidths() {
        const QString reference = QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf");
        if (!QFile::exists(reference))
            QSKIP("the Tahoma package is not installed");
        const QString sample = QStringLiteral("SERVEUR IP 0123456789 Liste des Tirvos");
        QRawFont tahomaBold(reference, 100);
        qreal expected = 0;
        for (const QPointF& advance :
             tahomaBold.advancesForGlyphIndexes(tahomaBold.glyphIndexesForString(sample)))
            expected += advance.x();
        const qreal drawn =
            QFontMetricsF(pixelFont(QStringLiteral("Tahoma"), 100, true)).horizontalAdvance(sample);
        QVERIFY2(qAbs(drawn / expected - 1) < 0.03,
                 qPrintable(QStringLiteral("%1 px instead of %2").arg(drawn).arg(expected)));
    }

    void regularTahomaIsTheTahomaFace() {
        QCOMPARE(QFontInfo(pixelFont(QStringLiteral("Tahoma"), 11)).family(),
                 QStringLiteral("Tahoma"));
        QVERIFY(!pixelFont(QStringLiteral("Tahoma"), 11).bold());
        QVERIFY(pixelFont(QStringLiteral("Tahoma"), 11, true).bold());
    }
};

STATION_TEST_MAIN(TestFonts)
#include "test_fonts.moc"
