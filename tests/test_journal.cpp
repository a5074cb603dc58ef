// The journal of calls: its lines, its rotation, and what a folder or disk that refuses does.

#include "SmallDisk.h"
#include "StationTestMain.h"
#include "platform/services/CallJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file as UTF-8 and splits it on newlines, dropping empty pieces, so a trailing newline
// adds no line; a file that cannot be opened gives an empty list, which the tests read as nothing
// written.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void lineHoldsTheCall();
    void fieldsCannotBreakTheLine();
    void rotationKeepsAFewBoundedFiles();
    void ticketIsWrittenAsShown_data();
    void ticketIsWrittenAsShown();
    void connectionLostHasItsOwnShape();
    void fileIsPrivate();
    void refusal_data();
    void refusal();
    void rotationNeverFollowsALink();
    void fullDiskIsReportedUntilALineIsWritten();
    void folderFollowsTheStateHome_data();
    void folderFollowsTheStateHome();
};

void TestJournal::lineHoldsTheCall() {
    QTemporaryDir dir;
    // The folder does not exist yet, so the two lines below appear only if the journal creates it.
    CallJournal journal(dir.filePath(QStringLiteral("appel")));
    journal.setStationName(QStringLiteral("Accueil 1"));
    journal.write(CallJournal::Event::Call, QStringLiteral("34"), QStringLiteral("HÉMATO"),
                  QStringLiteral("servi"));
    journal.write(CallJournal::Event::Recall, QStringLiteral("34"), QStringLiteral("HÉMATO"),
                  QStringLiteral("annoncé"));
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), 2);
    // Fields are separated by " | ": timestamp, station, event word, "ticket" and its number,
    // service, outcome; Call writes "appel" and Recall "rappel".
    const QRegularExpression call(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| Accueil 1 \| appel \| ticket 34 \| HÉMATO \| servi$)"));
    QVERIFY2(call.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QVERIFY(lines[1].contains(QStringLiteral("| rappel | ticket 34 |")));
}

void TestJournal::fieldsCannotBreakTheLine() {
    QTemporaryDir dir;
    CallJournal journal(dir.path());
    journal.setStationName(QStringLiteral("Poste\r\n2"));
    journal.write(CallJournal::Event::FailedUpdate, QStringLiteral("12|3"),
                  QStringLiteral("COAG\n"), QStringLiteral("erreur : verrou\ttenu"));
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), 1);
    // Five separators, so the CR, LF, tab and | inside the fields have not added any. The tail
    // shows each of them became a space, as in "Poste  2", while the service's trailing newline is
    // gone.
    QCOMPARE(lines[0].count(QStringLiteral(" | ")), 5);
    QVERIFY(lines[0].endsWith(QStringLiteral(
        "| Poste  2 | échec mise à jour | ticket 12 3 | COAG | erreur : verrou tenu")));
}

void TestJournal::rotationKeepsAFewBoundedFiles() {
    QTemporaryDir dir;
    const qint64 maxBytes = 300;
    // A 300-byte cap with two older files kept, so 40 lines force several rotations.
    CallJournal journal(dir.path(), maxBytes, 2);
    for (int ticket = 1; ticket <= 40; ++ticket)
        journal.write(CallJournal::Event::Call, QString::number(ticket), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    const QString current = journal.filePath();
    QStringList kept;
    for (const QString& path :
         {current + QStringLiteral(".2"), current + QStringLiteral(".1"), current}) {
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(path).size() <= maxBytes);
        kept += linesOf(path);
    }
    // Only two older files may remain.
    QVERIFY(!QFile::exists(current + QStringLiteral(".3")));
    // The newest lines survive, oldest file first, without a gap.
    QVERIFY(kept.last().contains(QStringLiteral("| ticket 40 |")));
    for (int i = 1; i < kept.size(); ++i) {
        // Field 3 reads "ticket N"; mid(7) skips "ticket " and leaves N, so consecutive lines must
        // carry consecutive tickets, even across file boundaries.
        const int before = kept[i - 1].section(QStringLiteral(" | "), 3, 3).mid(7).toInt();
        const int after = kept[i].section(QStringLiteral(" | "), 3, 3).mid(7).toInt();
        QCOMPARE(after, before + 1);
    }
}

void TestJournal::ticketIsWrittenAsShown_data() {
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("written");
    // The ticket is written as given, blanks kept: a leading blank gives two spaces after
    // "ticket", and an empty one leaves "ticket " before the separator.
    QTest::newRow("leading blank") << " 12"
                                   << "| ticket  12 | COAG |";
    QTest::newRow("trailing blank") << "12 "
                                    << "| ticket 12  | COAG |";
    QTest::newRow("blank inside") << "É 3"
                                  << "| ticket É 3 | COAG |";
    QTest::newRow("empty") << ""
                           << "| ticket  | COAG |";
}

void TestJournal::ticketIsWrittenAsShown() {
    QFETCH(QString, ticket);
    QFETCH(QString, written);
    QTemporaryDir dir;
    CallJournal journal(dir.path());
    journal.write(CallJournal::Event::Call, ticket, QStringLiteral("COAG"),
                  QStringLiteral("servi"));
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(written), qPrintable(lines[0]));
}

void TestJournal::connectionLostHasItsOwnShape() {
    QTemporaryDir dir;
    CallJournal journal(dir.path());
    journal.setStationName(QStringLiteral("Accueil 1"));
    // With no ticket or service the line has only four fields, and the outcome loses its trailing
    // newline.
    journal.write(CallJournal::Event::ConnectionLost, QString(), QString(),
                  QStringLiteral("serveur injoignable\n"));
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), 1);
    const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| Accueil 1 \| connexion perdue \| )"
                       R"(serveur injoignable$)"));
    QVERIFY2(shape.match(lines[0]).hasMatch(), qPrintable(lines[0]));
}

void TestJournal::fileIsPrivate() {
    QTemporaryDir dir;
    // With the mask at 0 the file's mode is whatever the journal asks for, so 0600 shows its own
    // choice; the old mask comes back after the write.
    const mode_t mask = umask(0);
    CallJournal journal(dir.path());
    journal.write(CallJournal::Event::Call, QStringLiteral("5"), QStringLiteral("COAG"),
                  QStringLiteral("servi"));
    umask(mask);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(journal.filePath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void TestJournal::refusal_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");
    // Each one works for root too, for whom permissions refuse nothing.
    QTest::newRow("folder cannot be made") << "folder"
                                           << "dossier ";
    QTest::newRow("a link planted in its place") << "link"
                                                 << "un lien symbolique";
    // An empty reason is contained in every report, so this row only checks that the path is
    // named.
    QTest::newRow("a pipe in its place") << "pipe"
                                         << "";
    QTest::newRow("another user's file") << "owner"
                                         << "appartient à un autre utilisateur";
    QTest::newRow("a second name of another file") << "hard link"
                                                   << "lien physique";
}

// What refuses is reported once, with its reason, the file or folder named; nothing is written
// where it should not be; once the cause is gone the next line is written and the report ends.
void TestJournal::refusal() {
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(folder));
    // The file the journal writes inside the folder, where each case below plants its obstacle.
    const QString log = folder + QStringLiteral("/appels.log");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    {
        // A file outside the folder; a link or second name would lead a write here, so it must
        // keep its single line.
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("untouched\n");
    }
    QString blocker = log;
    if (refusal == QStringLiteral("folder")) {
        // A plain file takes the place of the folder and the journal is given that path, so the
        // folder cannot be made; once the file is removed the journal can create it.
        blocker = folder + QStringLiteral("/appel");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        folder = blocker;
    } else if (refusal == QStringLiteral("link")) {
        QVERIFY(QFile::link(elsewhere, log));
    } else if (refusal == QStringLiteral("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    } else if (refusal == QStringLiteral("owner")) {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Handing the file to another user needs root; otherwise the case is skipped.
        if (chown(QFile::encodeName(log).constData(), 65534, gid_t(-1)) != 0)
            QSKIP("only root can give the file to another user");
    } else {
        // The log becomes a second name of the outside file, so writing to it would change that
        // file.
        QCOMPARE(link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(log).constData()),
                 0);
    }
    CallJournal journal(folder);
    QStringList reports;
    journal.setStateReport([&](const QString& failure) { reports += failure; });
    const auto call = [&] {
        journal.write(CallJournal::Event::Call, QStringLiteral("5"), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    };
    // Two calls but one report: a refusal that lasts is reported once, not on every write.
    call();
    call();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains(reason) && reports[0].contains(blocker), qPrintable(reports[0]));
    QCOMPARE(journal.failure(), reports[0]);
    QCOMPARE(linesOf(elsewhere), QStringList{QStringLiteral("untouched")});

    // Removing the blocker clears the cause; for the link and the hard link only the name in the
    // folder goes, and the outside file keeps its content.
    QVERIFY(QFile::remove(blocker));
    call();
    // Recovery is reported as an empty string.
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports[1].isEmpty());
    QVERIFY(journal.failure().isEmpty());
    // Only the line written after recovery is there, so the refused calls left nothing behind.
    QCOMPARE(linesOf(journal.filePath()).size(), 1);
}

// Links planted among the older files are moved or dropped as links: what they name is never
// written, renamed or removed.
void TestJournal::rotationNeverFollowsALink() {
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("untouched\n");
    }
    const QString folder = dir.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(folder));
    CallJournal journal(folder, 200, 2);
    // Both older names are links before any write, so each rotation meets a link where it would
    // move or drop a file.
    for (const char* older : {"/appels.log.1", "/appels.log.2"})
        QVERIFY(QFile::link(victim, folder + QLatin1String(older)));
    for (int ticket = 1; ticket <= 20; ++ticket)
        journal.write(CallJournal::Event::Call, QString::number(ticket), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    // Links met during rotation are not reported as a failure.
    QVERIFY(journal.failure().isEmpty());
    QCOMPARE(linesOf(victim), QStringList{QStringLiteral("untouched")});
    for (const char* older : {"/appels.log.1", "/appels.log.2"})
        QVERIFY(!QFileInfo(folder + QLatin1String(older)).isSymLink());
}

void TestJournal::fullDiskIsReportedUntilALineIsWritten() {
    QTemporaryDir dir;
    SmallDisk disk(dir.path());
    if (!disk.mounted)
        QSKIP("mounting a small file system needs root");
    CallJournal journal(dir.filePath(QStringLiteral("appel")));
    QStringList reports;
    journal.setStateReport([&](const QString& failure) { reports += failure; });
    int ticket = 0;
    const auto call = [&] {
        journal.write(CallJournal::Event::Call, QString::number(++ticket), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    };
    // A first line is written before filling, so the log already exists and has a last page.
    call();
    const QString filler = dir.filePath(QStringLiteral("filler"));
    QVERIFY(disk.fill(filler));
    // The log's last page still takes a few lines; the one that runs past it is refused.
    while (reports.isEmpty() && ticket < 1000)
        call();
    // The ticket that brought the report was refused; the next call is refused too without a
    // second report. If ticket 7 is refused, 8 is refused silently, and after the filler goes
    // ticket 9 becomes the seventh line, hence refused lines in all.
    const int refused = ticket;
    call();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].startsWith(QStringLiteral("disque plein")), qPrintable(reports[0]));
    QVERIFY(reports[0].contains(journal.filePath()));

    QVERIFY(QFile::remove(filler));
    call();
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports[1].isEmpty());
    // Whole lines only: none of the refused calls left half of itself before the next one.
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), refused);
    const QRegularExpression whole(
        QStringLiteral(R"(^\d{4}-.* \| appel \| ticket \d+ \| COAG \| servi$)"));
    for (const QString& line : lines)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.last().contains(QStringLiteral("| ticket %1 |").arg(ticket)));
}

void TestJournal::folderFollowsTheStateHome_data() {
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    // An absolute XDG_STATE_HOME is used as given with "appel" appended; unset or relative falls
    // back to .local/state under the home folder.
    QTest::newRow("set") << QByteArray("/var/tmp/state") << QStringLiteral("/var/tmp/state/appel");
    QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.local/state/appel");
    QTest::newRow("relative, ignored")
        << QByteArray("state") << home + QStringLiteral("/.local/state/appel");
}

void TestJournal::folderFollowsTheStateHome() {
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    if (stateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    const QString folder = CallJournal::defaultFolder();
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave the
    // environment changed for the following rows.
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(folder, expected);
}

STATION_TEST_MAIN(TestJournal)
#include "test_journal.moc"
