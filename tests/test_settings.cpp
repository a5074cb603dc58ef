// The station's settings file: defaults, the round trip, bad values and damaged files.
#include "StationTestMain.h"
#include "platform/services/StationSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tests of the settings loaders: each case writes an INI file into a temporary folder, loads it,
// and checks which values were taken, which fell back to their defaults and how many problems were
// reported.
class TestSettings : public QObject {
    Q_OBJECT

private:
    // Folder holding every file the cases write, shared by all the cases of this object.
    QTemporaryDir work;
    // Counter that numbers the files writeIni makes, so each call gets a fresh name: appel-1.ini,
    // appel-2.ini and so on.
    int written = 0;

    // Returns the path of a new file in the work folder holding exactly the given bytes; an empty
    // content gives an empty file.
    QString writeIni(const QByteArray& content) {
        // A new file each time: QSettings keeps a file it has read while its size and time
        // look the same, and two cases of one size can be written within the same second.
        const QString path = work.filePath(QStringLiteral("appel-%1.ini").arg(++written));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private slots:
    // The default file follows XDG_CONFIG_HOME when it is set and otherwise lies under the home
    // folder's .config; the variable is removed again so the second check sees it unset.
    void fileInTheUserConfigurationFolder() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path()));
        QCOMPARE(defaultSettingsFile(), work.filePath(QStringLiteral("appel/appel.ini")));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(defaultSettingsFile(),
                 QDir::homePath() + QStringLiteral("/.config/appel/appel.ini"));
    }

    // A missing file is no problem: loading it yields the defaults with an empty problem list, and
    // the checks that follow pin each default value.
    void noFileGivesTheDefaults() {
        const LoadedSettings loaded = loadSettings(work.filePath(QStringLiteral("none.ini")));
        QCOMPARE(loaded.settings, StationSettings());
        QVERIFY(loaded.problems.isEmpty());
        const StationSettings defaults;
        QVERIFY(!defaults.recentCalls);
        QVERIFY(defaults.screen.isEmpty());
        QCOMPARE(defaults.language, AnnounceLanguage::Arabic);
        QVERIFY(!defaults.chime);
        QCOMPARE(defaults.leadInMs, 0);
        QVERIFY(defaults.recordings.isEmpty());
        QCOMPARE(defaults.device, QStringLiteral("default"));
        QCOMPARE(defaults.where, AnnounceWhere::Station);
        QCOMPARE(defaults.databaseUser, QStringLiteral("SYSDBA"));
    }

    // Every field is moved away from its default, including a path with a space and a comma and a
    // device name with a colon, a comma and an equals sign, all of which must come back unchanged.
    void roundTrip() {
        StationSettings s;
        s.recentCalls = true;
        s.screen = QStringLiteral("HDMI-1");
        s.language = AnnounceLanguage::ArabicThenFrench;
        s.chime = true;
        s.leadInMs = 1500;
        s.recordings = QStringLiteral("/srv/voix du labo, 2026");
        s.device = QStringLiteral("hdmi:CARD=PCH,DEV=0");
        s.where = AnnounceWhere::Room;
        s.databaseUser = QStringLiteral("POSTE_ACCUEIL");
        const QString path = work.filePath(QStringLiteral("sub/dir/appel.ini"));
        // An empty string means the save worked, although the folders sub/dir did not exist before
        // it.
        QCOMPARE(saveSettings(path, s), QString());
        const LoadedSettings loaded = loadSettings(path);
        QVERIFY2(loaded.problems.isEmpty(), qPrintable(loaded.problems.join(u'\n')));
        QCOMPARE(loaded.settings, s);
    }

    // The keys as a lab's IT writes them by hand.
    void handWrittenFile() {
        // Keys are grouped under display, announce and database; lowercase words such as fr and
        // room are accepted for the language and the place.
        const LoadedSettings loaded = loadSettings(writeIni("[display]\n"
                                                            "recentCalls=true\n"
                                                            "screen=DP-2\n"
                                                            "[announce]\n"
                                                            "language=fr\n"
                                                            "chime=false\n"
                                                            "leadInMs=800\n"
                                                            "device=plughw:1,0\n"
                                                            "where=room\n"
                                                            "[database]\n"
                                                            "user=poste1\n"));
        QVERIFY(loaded.problems.isEmpty());
        QVERIFY(loaded.settings.recentCalls);
        QCOMPARE(loaded.settings.screen, QStringLiteral("DP-2"));
        QCOMPARE(loaded.settings.language, AnnounceLanguage::French);
        QCOMPARE(loaded.settings.leadInMs, 800);
        QCOMPARE(loaded.settings.device, QStringLiteral("plughw:1,0"));
        QCOMPARE(loaded.settings.where, AnnounceWhere::Room);
        QCOMPARE(loaded.settings.databaseUser, QStringLiteral("poste1"));
    }

    // The room's web options: read when valid, their default with a problem when not.
    void roomWebSettings_data() {
        // Each row gives the file's room section, the key its single problem must name (empty for
        // none), and the room options expected after loading.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problemKey");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("clients");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<int>("perAddress");
        QTest::newRow("defaults") << QByteArray() << QString() << 0 << "127.0.0.1" << 50 << false
                                  << 8;
        QTest::newRow("lab network")
            << QByteArray("[room]\nwebPort=8080\nwebAddress=0.0.0.0\nwebClients=12\nwebVoice=true\n"
                          "webClientsPerAddress=3\n")
            << QString() << 8080 << "0.0.0.0" << 12 << true << 3;
        QTest::newRow("ipv6") << QByteArray("[room]\nwebAddress=::\n") << QString() << 0
                              << "::" << 50 << false << 8;
        // The address must be numeric: a host name is a problem and the address stays 127.0.0.1.
        QTest::newRow("host name") << QByteArray("[room]\nwebAddress=salle.local\n")
                                   << "room/webAddress" << 0 << "127.0.0.1" << 50 << false << 8;
        // 70000 is beyond the highest TCP port, 65535, so the port keeps its default 0.
        QTest::newRow("port too large") << QByteArray("[room]\nwebPort=70000\n") << "room/webPort"
                                        << 0 << "127.0.0.1" << 50 << false << 8;
        QTest::newRow("no clients") << QByteArray("[room]\nwebClients=0\n") << "room/webClients"
                                    << 0 << "127.0.0.1" << 50 << false << 8;
        QTest::newRow("no clients per address")
            << QByteArray("[room]\nwebClientsPerAddress=0\n") << "room/webClientsPerAddress" << 0
            << "127.0.0.1" << 50 << false << 8;
        // A boolean written as oui is a problem, and webVoice stays false.
        QTest::newRow("voice yes") << QByteArray("[room]\nwebVoice=oui\n") << "room/webVoice" << 0
                                   << "127.0.0.1" << 50 << false << 8;
    }
    void roomWebSettings() {
        QFETCH(QByteArray, content);
        QFETCH(QString, problemKey);
        // An announce section is appended to every row so that keys of another section are seen to
        // add no problem to the room's list.
        const LoadedRoomSettings loaded =
            loadRoomSettings(writeIni(content + "[announce]\nchime=true\n"));
        // Exactly one problem when a key is named, none otherwise; that problem's text must
        // contain the key as section/key.
        QCOMPARE(loaded.problems.size(), problemKey.isEmpty() ? 0 : 1);
        if (!problemKey.isEmpty())
            QVERIFY2(loaded.problems.first().contains(problemKey),
                     qPrintable(loaded.problems.first()));
        QTEST(loaded.room.webPort, "port");
        QTEST(loaded.room.webAddress, "address");
        QTEST(loaded.room.webClients, "clients");
        QTEST(loaded.room.webVoice, "voice");
        QTEST(loaded.room.webClientsPerAddress, "perAddress");
    }

    // Each row holds one bad value and the section/key its problem must name.
    void badValueFallsBackToItsDefault_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::newRow("recentCalls")
            << QByteArray("[display]\nrecentCalls=oui\n") << "display/recentCalls";
        QTest::newRow("language") << QByteArray("[announce]\nlanguage=en\n") << "announce/language";
        QTest::newRow("chime") << QByteArray("[announce]\nchime=2\n") << "announce/chime";
        // 3001 is refused, while 1500 and 800 in the cases above load without a problem.
        QTest::newRow("lead-in too long")
            << QByteArray("[announce]\nleadInMs=3001\n") << "announce/leadInMs";
        QTest::newRow("lead-in negative")
            << QByteArray("[announce]\nleadInMs=-1\n") << "announce/leadInMs";
        QTest::newRow("lead-in text")
            << QByteArray("[announce]\nleadInMs=beaucoup\n") << "announce/leadInMs";
        QTest::newRow("where") << QByteArray("[announce]\nwhere=salle\n") << "announce/where";
        QTest::newRow("empty device") << QByteArray("[announce]\ndevice=\n") << "announce/device";
        QTest::newRow("empty user") << QByteArray("[database]\nuser=\n") << "database/user";
        // The quoted escape puts an escape character into the screen name, which is refused.
        QTest::newRow("control character")
            << QByteArray("[display]\nscreen=\"HDMI\\x1b\"\n") << "display/screen";
    }

    void badValueFallsBackToItsDefault() {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        // A good value next to the bad one is kept.
        const LoadedSettings loaded =
            loadSettings(writeIni(content + "[announce]\nrecordings=/srv/voix\n"));
        // The single problem names the key and says its default is used.
        QCOMPARE(loaded.problems.size(), 1);
        QVERIFY2(loaded.problems.first().contains(key), qPrintable(loaded.problems.first()));
        QVERIFY(loaded.problems.first().contains(QStringLiteral("par défaut")));
        // Defaults everywhere except recordings: the bad key is back at its default and the good
        // one kept.
        StationSettings expected;
        expected.recordings = QStringLiteral("/srv/voix");
        QCOMPARE(loaded.settings, expected);
    }

    void damagedFileNeverStopsTheStation_data() {
        QTest::addColumn<QByteArray>("content");
        // The explicit size of 10 keeps the leading NUL byte and everything after it in the data.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n\n\x7f", 10);
        QTest::newRow("no equals") << QByteArray("[display\nrecentCalls\n=\n[[[\n");
        // 200 KiB of one letter, with no section, equals sign or line break.
        QTest::newRow("huge") << QByteArray(200 * 1024, 'x');
        // 0xc3 followed by 0x28 is not a valid UTF-8 sequence.
        QTest::newRow("invalid utf-8") << QByteArray("[display]\nscreen=\xc3\x28\xa0\n");
    }

    // Only the outcome is checked, not the problem list: loading returns, and the three announce
    // fields read back as their defaults.
    void damagedFileNeverStopsTheStation() {
        QFETCH(QByteArray, content);
        const LoadedSettings loaded = loadSettings(writeIni(content));
        // Whatever was usable is used; the rest stays at its default, and nothing throws.
        QCOMPARE(loaded.settings.language, AnnounceLanguage::Arabic);
        QVERIFY(!loaded.settings.chime);
        QCOMPARE(loaded.settings.leadInMs, 0);
    }

    // A folder where the file should be: loading gives the defaults with one problem, and saving
    // over it returns a non-empty message.
    void aFolderInsteadOfTheFile() {
        const QString path = work.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(path));
        const LoadedSettings loaded = loadSettings(path);
        QCOMPARE(loaded.settings, StationSettings());
        QCOMPARE(loaded.problems.size(), 1);
        QVERIFY(!saveSettings(path, StationSettings()).isEmpty());
    }
};

STATION_TEST_MAIN(TestSettings)
#include "test_settings.moc"
