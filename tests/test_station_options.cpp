// The options through the whole station: a settings file in the user's configuration folder
// changes how a call sounds and adds it to the display's recent calls; a recall adds nothing.
#include "StationFixture.h"
#include "StationTestMain.h"
#include "ui/RecentCallsStrip.h"
#include "ui/StationOptions.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

class TestStationOptions : public QObject {
    Q_OBJECT

private:
    // Exported as XDG_CONFIG_HOME for the whole test case; each test then writes its own
    // appel/appel.ini under it before building a station.
    QTemporaryDir config;

    void writeSettings(const QByteArray& content) {
        // mkpath also succeeds when the folder already exists from the previous test.
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("appel"))));
        QFile file(config.filePath(QStringLiteral("appel/appel.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // Set once, before any test builds a station, so every station in this test case reads its
    // settings from the temporary folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path())); }

    void callAndRecallWithOptions() {
        writeSettings("[display]\nrecentCalls=true\n[announce]\nlanguage=ar+fr\nchime=true\n");
        TestDatabase db({QStringLiteral("calling_morning.sql")});
        StationFixture station(db);
        // An empty problem list means each setting in the file was accepted.
        QVERIFY(station.window->station().settingsInUse().problems().isEmpty());
        station.openDisplay();
        QVERIFY(!station.display->recentCallsStrip().isHidden());
        station.clickPatient(3);
        QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
        // With the chime and both languages the announcement has eight clips, starting with the
        // chime.
        QCOMPARE(station.player.clips,
                 clips({"CHIME", "TADKIRA", "FA300", "WA", "FA5", "TICKET", "FRC300", "FR5"}));
        QCOMPARE(station.display->recentCallsStrip().tickets(), QStringList{QStringLiteral("305")});
        QCOMPARE(station.display->recentCallsStrip().analysisLabels().first()->text(),
                 QStringLiteral("HÉMATO"));
        QCOMPARE(station.mark(QStringLiteral("02/03/2026004"), QStringLiteral("HÉMATO")),
                 QStringLiteral("True"));

        station.player.clips.clear();
        station.recall(); // the recall
        QCOMPARE(station.player.clips.first(), QStringLiteral("CHIME"));
        // The recall plays the chime again, but the recent calls still hold the single ticket 305.
        QCOMPARE(station.display->recentCallsStrip().tickets(), QStringList{QStringLiteral("305")});
    }

    void damagedFileStartsWithTheDefaults() {
        const char damaged[] = "\xff\xfe[announce\nlanguage=klingon\n\x01\x02";
        // sizeof minus one drops the terminating zero, so the file holds exactly the array's
        // bytes.
        writeSettings(QByteArray(damaged, sizeof damaged - 1));
        TestDatabase db({QStringLiteral("calling_morning.sql")});
        StationFixture station(db);
        // The unreadable file does not stop the start: the station still becomes Ready.
        QCOMPARE(station.window->station().startState(), Station::StartState::Ready);
        station.openDisplay();
        station.clickPatient(3);
        QVERIFY(station.clickAnalysis(QStringLiteral("HÉMATO")));
        // With the defaults there is no chime and only four clips; the recent calls strip stays
        // hidden.
        QCOMPARE(station.player.clips, clips({"TADKIRA", "FA300", "WA", "FA5"}));
        QVERIFY(station.display->recentCallsStrip().isHidden());
    }
};

STATION_TEST_MAIN(TestStationOptions)
#include "test_station_options.moc"
