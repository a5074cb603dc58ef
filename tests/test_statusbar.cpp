// The status bar: a text too long for its panel keeps its first words and shows whole on hover.
#include "StationTestMain.h"
#include "platform/widgets/StatusBar.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <numeric>

namespace {

// Two fixed panels and the stretching message panel, as on the main window.
void addPanels(StatusBar& bar) {
    // A pixel size rather than a point size keeps text widths the same whatever the screen's
    // resolution, so the width checks below give the same result across machines.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    // Panel 0 holds fixed text at 80 pixels and panel 1 starts empty at 100. Panel 2, flagged by
    // the trailing true, is the stretching message panel, which gets what the 180 fixed pixels
    // leave of the bar.
    bar.addPanel({QStringLiteral("SERVEUR"), 80, Qt::AlignHCenter, font, Qt::black});
    bar.addPanel({QString(), 100, Qt::AlignLeft, font, Qt::black});
    bar.addPanel({QString(), 50, Qt::AlignLeft, font, Qt::black, true});
}

// The main window's panels: the station's name (panel 4) grows to its text, the message panel
// (the last) takes what is left.
const QList<int> mainWindowWidths = {60, 80, 100, 80, 100, 20, 120, 50};
// Index of the station panel in mainWindowWidths. Its base width of 100 is the least it keeps and
// the width it grows from.
constexpr int stationPanel = 4;

// Each panel starts with the text "x". Only the last index gets the stretch flag and only
// stationPanel gets the grow flag.
void addMainWindowPanels(StatusBar& bar) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    // The widths add up to 610, which the station-name test uses as the bar's base total.
    for (int i = 0; i < mainWindowWidths.size(); ++i)
        bar.addPanel({QStringLiteral("x"), mainWindowWidths.at(i), Qt::AlignLeft, font, Qt::black,
                      i == mainWindowWidths.size() - 1, i == stationPanel});
}

// The message has sentences separated by spaces, so a cut that keeps its first words leaves a
// clean prefix to compare.
const QString longMessage = QStringLiteral(
    "Base de données injoignable. Statement failed, SQLSTATE = 08006 Unable to complete network "
    "request to host \"10.0.0.5\". Failed to establish a connection. Connection refused.");

} // namespace

// Each test builds its own bar, so no test depends on another's panels or size.
class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    // Each row names a panel from addPanels, the text set on it, and whether that text must come
    // out cut.
    void longTextCutAtItsEnd_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");

        QTest::newRow("fixed text that fits") << 0 << "SERVEUR" << false;
        QTest::newRow("short message") << 2 << "Base de données injoignable." << false;
        QTest::newRow("long message") << 2 << longMessage << true;
        // A line break alone counts as a cut: the shown text must stay on one line, and the whole
        // text goes to the tooltip.
        QTest::newRow("message on two lines")
            << 2 << "Base de données injoignable.\nConnection refused." << true;
        // Panel 1 neither stretches nor grows, so this name at 11 pixels is expected not to fit
        // its 100 pixels.
        QTest::newRow("long station name") << 1 << "Poste d'appel du laboratoire central" << true;
    }

    void longTextCutAtItsEnd() {
        QFETCH(int, panel);
        QFETCH(QString, text);
        QFETCH(bool, cut);

        StatusBar bar;
        // A height of 19 leaves room for a single line of text.
        bar.resize(600, 19);
        addPanels(bar);
        bar.setPanelText(panel, text);
        const QString shown = bar.shownText(panel);
        QVERIFY(!shown.contains(u'\n'));
        if (!cut) {
            QCOMPARE(shown, text);
            // A text that shows whole gets no tooltip.
            QCOMPARE(bar.panelToolTip(panel), QString());
            return;
        }
        QCOMPARE(bar.panelToolTip(panel), text);
        // A trailing ellipsis, when present, is removed, so the prefix check holds whether or not
        // the bar appends one.
        const QString firstWords = shown.endsWith(u'…') ? shown.chopped(1) : shown;
        QVERIFY(!firstWords.isEmpty());
        // Line breaks become spaces before the comparison, so the two-line row's shown text can
        // still be a prefix of it.
        QVERIFY2(QString(text).replace(u'\n', u' ').startsWith(firstWords), qPrintable(shown));
        // The shown text, ellipsis included, is measured with the panel's own font and must fit
        // the panel's rectangle.
        QVERIFY(QFontMetrics(bar.panel(panel).font).horizontalAdvance(shown) <=
                bar.panelRect(panel).width());
    }

    void hoverShowsTheWholeTextOfThatPanel() {
        StatusBar bar;
        bar.resize(600, 19);
        addPanels(bar);
        bar.setPanelText(2, longMessage);
        // A tooltip needs a mapped window; the wait fails the test if the window is never exposed.
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        const QPoint overMessage = bar.panelRect(2).center();
        // A synthetic ToolTip help event at the panel's centre stands in for a real hover, so no
        // pointer is needed.
        QHelpEvent hover(QEvent::ToolTip, overMessage, bar.mapToGlobal(overMessage));
        QCoreApplication::sendEvent(&bar, &hover);
        // QTRY_VERIFY keeps spinning the event loop until the tooltip shows or the timeout
        // expires.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longMessage);

        // A panel whose text shows whole has no tooltip.
        const QPoint overServer = bar.panelRect(0).center();
        QHelpEvent elsewhere(QEvent::ToolTip, overServer, bar.mapToGlobal(overServer));
        QCoreApplication::sendEvent(&bar, &elsewhere);
        // The tooltip may hide only after a delay, so the check polls until it is gone.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void stationNameWholeWhileTheBarHasRoom_data() {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");

        const QString longName =
            QStringLiteral("Poste d'appel du laboratoire central, rez-de-chaussée");
        QTest::newRow("short name") << 948 << "Accueil 2" << true;
        // The rows are worked against the 610-pixel base: 948 leaves 338 pixels of room, enough
        // for the long name.
        QTest::newRow("long name, room in the bar") << 948 << longName << true;
        // At 700 the room is 90, so the station panel can reach 190 pixels, too few for this name.
        QTest::newRow("long name, a little room") << 700 << longName << false;
        QTest::newRow("long name, bar narrower than its panels") << 500 << longName << false;
    }

    void stationNameWholeWhileTheBarHasRoom() {
        QFETCH(int, barWidth);
        QFETCH(QString, name);
        QFETCH(bool, whole);

        StatusBar bar;
        bar.resize(barWidth, 19);
        addMainWindowPanels(bar);
        bar.setPanelText(stationPanel, name);

        QCOMPARE(bar.shownText(stationPanel) == name, whole);
        QCOMPARE(bar.panelToolTip(stationPanel), whole ? QString() : name);
        const int baseTotal = std::accumulate(mainWindowWidths.begin(), mainWindowWidths.end(), 0);
        // The room is clamped at zero: at 500 the bar is 110 pixels short, yet the station panel
        // keeps its base 100.
        const int room = std::max(0, barWidth - baseTotal);
        const int station = bar.panelRect(stationPanel).width();
        // Cut only when it took all the room there was.
        QVERIFY(station >= mainWindowWidths.at(stationPanel));
        if (!whole)
            QCOMPARE(station, mainWindowWidths.at(stationPanel) + room);
        // The other panels keep their width, side by side, the last one up to the bar's end.
        int left = 0;
        for (int i = 0; i < bar.panelCount(); ++i) {
            const QRect panel = bar.panelRect(i);
            QCOMPARE(panel.left(), left);
            if (i != stationPanel && i != bar.panelCount() - 1)
                QCOMPARE(panel.width(), mainWindowWidths.at(i));
            // QRect::right() is left + width - 1, so the next panel is expected one pixel further
            // on, with no gap or overlap.
            left = panel.right() + 1;
        }
        // The panels end at the bar's edge, or at 610 when the bar is narrower; at 500 they run
        // past it rather than shrink.
        QCOMPARE(left, std::max(barWidth, baseTotal));
    }
};

STATION_TEST_MAIN(TestStatusBar)
#include "test_statusbar.moc"
