/*
 * Tests how the database password is found and read: the two file paths under the configuration
 * folder, the checks readPasswordFile makes on one file, the order in which readPasswordFiles
 * tries the two names, and how Connection ranks the file's password against setPassword and
 * ISC_PASSWORD. Each case writes its files into a QTemporaryDir and points XDG_CONFIG_HOME or HOME
 * at it through ScopedVariable. Permissions are set with chmod after each write, so every row's
 * mode is exact whatever mode the file was created with.
 */
#include "ScopedVariable.h"
#include "StationTestMain.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace store;

namespace {} // namespace

// The database password from the configuration folder, refused when other users may read it.
class TestPasswordFile : public QObject {
    Q_OBJECT
private slots:
    void folder_data();
    void folder();
    void reading_data();
    void reading();
    void connectionTakesThePassword();
    void whichFileGives_data();
    void whichFileGives();
};

// With XDG_CONFIG_HOME set, the folder is that value plus "/appel/". With a null value, it comes
// from HOME plus ".config/appel/". The expected folders end in a slash, so file names are appended
// directly.
void TestPasswordFile::folder_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("folder");
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/cfg") << "/cfg/appel/";
    QTest::newRow("home") << QByteArray() << "/home/lab/.config/appel/";
}

void TestPasswordFile::folder() {
    QFETCH(QByteArray, configHome);
    QFETCH(QString, folder);
    // HOME is set in both rows, so the first row also shows that XDG_CONFIG_HOME wins over HOME.
    ScopedVariable config("XDG_CONFIG_HOME", configHome);
    ScopedVariable home("HOME", "/home/lab");
    // The general name first; the older one is read still.
    QCOMPARE(passwordFilePaths(), (QStringList{folder + QStringLiteral("database.password"),
                                               folder + QStringLiteral("sysdba.password")}));
}

// Each row is one file readPasswordFile meets, with an octal mode. Modes with any group or other
// bit (0640, 0644, 0602) are refused, while 0600 and 0400 are accepted.
void TestPasswordFile::reading_data() {
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // "<none>": no password; "<refused>": DbError
    QTest::addColumn<int>("owner");        // -1: the user running the test
    QTest::newRow("no file") << QByteArray() << 0600 << "<none>" << -1;
    QTest::newRow("private") << QByteArray("s3cr'et\n") << 0600 << "s3cr'et" << -1;
    QTest::newRow("owner read only") << QByteArray("s3cret") << 0400 << "s3cret" << -1;
    // Only the first line is the password, and the CR before the LF goes with the newline:
    // "pw\r\nmore\n" gives "pw".
    QTest::newRow("CR LF, second line ignored") << QByteArray("pw\r\nmore\n") << 0600 << "pw" << -1;
    // A file holding only a newline gives an empty optional, the same as a missing file, not an
    // empty password.
    QTest::newRow("empty") << QByteArray("\n") << 0600 << "<none>" << -1;
    QTest::newRow("readable by all") << QByteArray("pw\n") << 0644 << "<refused>" << -1;
    QTest::newRow("readable by the group") << QByteArray("pw\n") << 0640 << "<refused>" << -1;
    QTest::newRow("writable by others") << QByteArray("pw\n") << 0602 << "<refused>" << -1;
    // 5000 bytes on one line are refused with a DbError rather than read.
    QTest::newRow("too long") << QByteArray(5000, 'x') << 0600 << "<refused>" << -1;
    // This row gives the file to uid 65534. chown to another user fails for an ordinary user, and
    // reading() then skips the row.
    QTest::newRow("owned by another user") << QByteArray("pw\n") << 0600 << "<refused>" << 65534;
}

void TestPasswordFile::reading() {
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QFETCH(int, owner);
    QTemporaryDir folder;
    // readPasswordFile is handed the path directly, so no environment variable takes part here.
    const QString path = folder.filePath(QStringLiteral("sysdba.password"));
    // A null content writes no file at all, which is the "no file" row.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // chmod then sets exactly the row's octal mode. For example, 0640 gives the owner read and
        // write and the group read.
        QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        // gid_t(-1) leaves the group unchanged, so only the owner moves.
        if (owner >= 0 && chown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(-1)) != 0)
            QSKIP("only root can give the file to another user");
    }
    // For refused rows the call must throw DbError. Returning at all, even with an empty optional,
    // fails the test.
    if (expected == QLatin1String("<refused>")) {
        try {
            readPasswordFile(path);
            QFAIL("the file was accepted");
        } catch (const DbError& error) {
            // A French sentence first, the file named after it.
            QVERIFY2(QString::fromStdString(error.what()).startsWith(u"Mot de passe refusé"),
                     error.what());
            // The message carries the full path, so the user can tell which file to change.
            QVERIFY(QString::fromStdString(error.what()).contains(path));
        }
        return;
    }
    QCOMPARE(readPasswordFile(path).value_or(QStringLiteral("<none>")), expected);
}

// The file gives the default password, setPassword overrides it, and ISC_PASSWORD overrides both
// while it is set. A file readable by others then makes open() throw.
void TestPasswordFile::connectionTakesThePassword() {
    QTemporaryDir config;
    // The file goes under "<config>/appel/", the folder derived from XDG_CONFIG_HOME, and only
    // under the older name.
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("appel")));
    const QString path = config.filePath(QStringLiteral("appel/sysdba.password"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("from-file\n");
    file.close();
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0600) == 0);
    ScopedVariable configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // ISC_PASSWORD gets a null value, so a value in the tester's own environment cannot take
    // precedence over the file.
    ScopedVariable environment("ISC_PASSWORD", QByteArray());

    Connection connection;
    // The file's content comes back without its trailing newline.
    QCOMPARE(connection.password(), QStringLiteral("from-file"));
    connection.setPassword(QStringLiteral("chosen"));
    QCOMPARE(connection.password(), QStringLiteral("chosen"));
    {
        // Only inside this block does the environment value win, even over the password given to
        // setPassword.
        ScopedVariable given("ISC_PASSWORD", "from-environment");
        QCOMPARE(connection.password(), QStringLiteral("from-environment"));
    }

    // An unsafe file stops the connection before any attempt, with the reason.
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
    Connection refused;
    // This database would not open anyway, so what matters is the message. It must be the password
    // error with the "chmod 600" advice, not a connection failure.
    refused.setDatabase(QStringLiteral("127.0.0.1/1:/nonexistent.fdb"));
    try {
        refused.open();
        QFAIL("opened with an unsafe password file");
    } catch (const DbError& error) {
        QVERIFY2(QByteArray(error.what()).contains("chmod 600"), error.what());
    }
}

// The rows cover each file present alone, both present, an empty general file, and neither.
void TestPasswordFile::whichFileGives_data() {
    QTest::addColumn<QByteArray>("general"); // database.password; null: no file
    QTest::addColumn<QByteArray>("older");   // sysdba.password; null: no file
    QTest::addColumn<QString>("expected");   // "<none>": the default stays
    QTest::newRow("older name only") << QByteArray() << QByteArray("old\n") << "old";
    QTest::newRow("general name only") << QByteArray("new\n") << QByteArray() << "new";
    QTest::newRow("both: the general one") << QByteArray("new\n") << QByteArray("old\n") << "new";
    // An empty general file does not end the search. It yields no password, as in reading(), so
    // the older name is read next.
    QTest::newRow("empty general one") << QByteArray("\n") << QByteArray("old\n") << "old";
    QTest::newRow("neither") << QByteArray() << QByteArray() << "<none>";
}

void TestPasswordFile::whichFileGives() {
    QFETCH(QByteArray, general);
    QFETCH(QByteArray, older);
    QFETCH(QString, expected);
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("appel")));
    // Each column is paired with its file name in the order passwordFilePaths gives them, and a
    // null column writes no file.
    const std::pair<const char*, QByteArray> files[] = {{"appel/database.password", general},
                                                        {"appel/sysdba.password", older}};
    for (const auto& [name, content] : files) {
        if (content.isNull())
            continue;
        const QString path = config.filePath(QLatin1String(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Both files get 0600, so neither is refused and the row tests only which one wins.
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0600) == 0);
    }
    ScopedVariable configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // readPasswordFiles takes no path and finds the files through XDG_CONFIG_HOME, which is set
    // only after they exist.
    QCOMPARE(readPasswordFiles().value_or(QStringLiteral("<none>")), expected);
}

STATION_TEST_MAIN(TestPasswordFile)
#include "test_passwordfile.moc"
