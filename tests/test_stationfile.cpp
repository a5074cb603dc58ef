/*
 * Checks how the station file Ch.txt is turned into lines and values. decodeStationFile takes raw
 * bytes, honours a UTF-8 or UTF-16 byte-order mark, reads unmarked bytes as UTF-8 or else
 * Windows-1252, and splits on CR, LF or CR LF. readStationFile walks a list of folders, uses the
 * first one holding Ch.txt, and fills a StationFile from its lines. stationFileFolders builds that
 * list from a working folder and XDG_CONFIG_HOME. Refusals are seen only through the
 * StationFileError message that errorOf catches. Every file is written into a QTemporaryDir that
 * is removed at the end of its test.
 */
#include "StationTestMain.h"
#include "store/StationFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestStationFile : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void valueHoldsNameAndDatabase();
    void refusals_data();
    void refusals();
    void hugeFileIsRefusedQuickly();
    void pipeIsRefused();
    void firstFolderHoldingTheFileWins();
    void missingFileNamesEveryPlaceLooked();
    void foldersSearched();
};

void TestStationFile::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // These four lines are the expected result of the first three rows. The blanks around the path
    // and the empty third line must come through unchanged whatever the encoding and line ending.
    const QStringList four = {QStringLiteral("un"), QStringLiteral("Accueil é"), QString(),
                              QStringLiteral(" /data/base.fdb ")};
    // The first three bytes are the UTF-8 byte-order mark, which must not appear as a character in
    // the first line; the é is written as its two UTF-8 bytes.
    QTest::newRow("utf-8 with mark, CR LF")
        << QByteArray("\xEF\xBB\xBFun\r\nAccueil \xC3\xA9\r\n\r\n /data/base.fdb \r\n") << four;
    QTest::newRow("utf-8 without mark, LF")
        << QByteArray("un\nAccueil \xC3\xA9\n\n /data/base.fdb \n") << four;
    // Here the same text is in Windows-1252, where é is one byte, with lone CR breaks and no final
    // break; the lone byte is not valid UTF-8, so the single-byte reading must be chosen.
    QTest::newRow("windows-1252 without mark, CR")
        << QByteArray("un\rAccueil \xE9\r\r /data/base.fdb ") << four;
    // The length is given because the bytes contain NULs, which would end a QByteArray built from
    // a C string; here the NULs are halves of UTF-16 code units, not ends of text: FF FE, then u,
    // n, LF, A as 2-byte units make 10 bytes.
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEu\0n\0\n\0A\0", 10)
                               << QStringList{QStringLiteral("un"), QStringLiteral("A")};
    // In big-endian UTF-16 a CR LF pair is one break, as in single-byte text: 2 mark bytes plus 5
    // units make 12 bytes.
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0u\0n\0\r\0\n\0A", 12)
                               << QStringList{QStringLiteral("un"), QStringLiteral("A")};
    // A last line without a break still counts, and one file may mix all three kinds of break.
    QTest::newRow("mixed line ends, last line without break")
        << QByteArray("a\r\nb\nc\rd")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d")};
    // Empty lines before the content are kept, but the final CR LF does not add a trailing empty
    // line: three empties and x, four lines in all.
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\n\r\nx\r\n")
                                       << QStringList{QStringLiteral(""), QStringLiteral(""),
                                                      QStringLiteral(""), QStringLiteral("x")};
    // Two CRs in a row are not merged into one break, so an empty line lies between a and b.
    QTest::newRow("CR CR is two breaks")
        << QByteArray("a\r\rb")
        << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
    // The length 8 keeps the NUL and the bytes after it in the input; decoding stops at the NUL,
    // so c and d never show up.
    QTest::newRow("a NUL ends the text")
        << QByteArray("a\nb\0c\nd\n", 8) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // Without a mark and with no valid UTF-8, each byte maps to its Windows-1252 character,
    // including the 80 to 9F range, where Windows-1252 differs from Latin-1.
    QTest::newRow("binary bytes decode as windows-1252")
        << QByteArray("\x80\x9F\xFFz") << QStringList{QStringLiteral("\u20AC\u0178\u00FFz")};
    // Empty input gives no lines at all, not one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("three lines") << QByteArray("a\nb\nc\n")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("c")};
    // Blanks and tabs at either end of a line are not trimmed.
    QTest::newRow("blanks and tabs are kept")
        << QByteArray(" a\t\n\tb ") << QStringList{QStringLiteral(" a\t"), QStringLiteral("\tb ")};
}

void TestStationFile::decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(store::decodeStationFile(bytes), lines);
}

namespace {

// Writes bytes to a path, making its parent folders first. A failing QVERIFY returns from this
// helper only, though the failure is still recorded for the running test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile is closed when it is destroyed at the end of the function, so the bytes are on
    // disk before the caller reads them.
    file.write(bytes);
}

// Returns the message of the StationFileError that readStationFile throws, or an empty string if
// the read succeeds; any other exception type passes through.
QString errorOf(const QStringList& folders) {
    try {
        store::readStationFile(folders);
    } catch (const store::StationFileError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

void TestStationFile::valueHoldsNameAndDatabase() {
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("Ch.txt")),
              "un\r\n Accueil 2 \r\n\r\n /data/base.fdb \r\nreste");
    const store::StationFile station = store::readStationFile({folder.path()});
    QCOMPARE(station.stationName, QStringLiteral(" Accueil 2 "));
    QCOMPARE(station.databaseLocation, QStringLiteral(" /data/base.fdb "));
    // The count of 5 includes the last line, "reste", which has no break.
    QCOMPARE(station.lines.size(), 5);
    QCOMPARE(station.path, folder.filePath(QStringLiteral("Ch.txt")));
}

// Messages are checked as prefixes, so readStationFile may add text after them.
void TestStationFile::refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // At least four lines are needed, so three are refused and the count found is named in the
    // message.
    QTest::newRow("three lines") << QByteArray("a\r\nb\r\nc\r\n")
                                 << "Fichier Ch.txt incomplet : 3 ligne(s) au lieu de 4 au moins";
    QTest::newRow("empty") << QByteArray()
                           << "Fichier Ch.txt incomplet : 0 ligne(s) au lieu de 4 au moins";
    // Four valid lines of 25 bytes plus 65536 bytes of x make 65561 bytes: the size limit applies
    // even when the first four lines are sound.
    QTest::newRow("over the bound")
        << QByteArray("nom\r\nposte\r\n\r\n/base.fdb\r\n") + QByteArray(64 * 1024, 'x')
        << "Fichier Ch.txt trop grand : plus de 65536 octets";
}

void TestStationFile::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("Ch.txt")), bytes);
    // When the check fails, the full message is printed so the difference can be seen.
    QVERIFY2(errorOf({folder.path()}).startsWith(message), qPrintable(errorOf({folder.path()})));
}

// 100 MB of short lines once took 3 GB and several seconds; now only the bound is read.
void TestStationFile::hugeFileIsRefusedQuickly() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Ch.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nom\r\nposte\r\n\r\n/base.fdb\r\n");
    // One mebibyte of LF bytes written 100 times adds about 100 MiB of empty lines after a valid
    // start; the refusal is expected to name the size, not the line count.
    const QByteArray block(1 << 20, '\n');
    for (int i = 0; i < 100; ++i)
        file.write(block);
    file.close();
    QVERIFY(errorOf({folder.path()}).startsWith(QStringLiteral("Fichier Ch.txt trop grand")));
}

// A pipe in the file's place would block the start for ever.
void TestStationFile::pipeIsRefused() {
    QTemporaryDir folder;
    // mkfifo puts a named pipe where Ch.txt would be; QFile::encodeName gives the path in the
    // local file-name encoding that this POSIX call takes. Opening a pipe for reading waits for a
    // writer, so the file's type has to be checked before it is opened.
    QVERIFY(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("Ch.txt"))).constData(),
                   0600) == 0);
    QVERIFY(errorOf({folder.path()}).contains(QStringLiteral("ce n'est pas un fichier ordinaire")));
}

void TestStationFile::firstFolderHoldingTheFileWins() {
    QTemporaryDir first, second, third;
    writeFile(second.filePath(QStringLiteral("Ch.txt")), "0\r\ndeux\r\n2\r\n/b2.fdb");
    writeFile(third.filePath(QStringLiteral("Ch.txt")), "0\r\ntrois\r\n2\r\n/b3.fdb");
    QCOMPARE(store::readStationFile({first.path(), second.path(), third.path()}).stationName,
             QStringLiteral("deux"));
    writeFile(first.filePath(QStringLiteral("Ch.txt")), "0\r\nun\r\n2\r\n/b1.fdb");
    QCOMPARE(store::readStationFile({first.path(), second.path(), third.path()}).stationName,
             QStringLiteral("un"));
}

void TestStationFile::missingFileNamesEveryPlaceLooked() {
    QTemporaryDir first, second;
    const QString message = errorOf({first.path(), second.path()});
    // The message lists the folders in search order, separated by ", ", with nothing after them.
    QCOMPARE(message, QStringLiteral("Fichier Ch.txt introuvable : cherché dans %1, %2")
                          .arg(first.path(), second.path()));
}

void TestStationFile::foldersSearched() {
    // The current value is saved so it can be put back at the end of the test.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/conf");
    // The search order is the working folder, then the configuration folder under XDG_CONFIG_HOME
    // with "appel" added, then /etc/appel.
    QCOMPARE(store::stationFileFolders(QStringLiteral("/work")),
             (QStringList{QStringLiteral("/work"), QStringLiteral("/conf/appel"),
                          QStringLiteral("/etc/appel")}));
    // With the variable unset, the configuration folder becomes .config under the home folder.
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(
        store::stationFileFolders(QStringLiteral("/work")),
        (QStringList{QStringLiteral("/work"), QDir::homePath() + QStringLiteral("/.config/appel"),
                     QStringLiteral("/etc/appel")}));
    // qgetenv reads an empty value and an absent variable alike, so in both cases the variable is
    // left unset.
    if (!saved.isEmpty())
        qputenv("XDG_CONFIG_HOME", saved);
}

STATION_TEST_MAIN(TestStationFile)
#include "test_stationfile.moc"
