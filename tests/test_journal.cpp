// The journal of calls: its lines, its rotation, and what a folder or disk that refuses does.

#include "StationTestMain.h"
#include "platform/services/CallJournal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    void refusalIsReportedOnce_data();
    void refusalIsReportedOnce();
    void reportComesBackAfterARecovery();
    void folderFollowsTheStateHome_data();
    void folderFollowsTheStateHome();
};

void TestJournal::lineHoldsTheCall() {
    QTemporaryDir dir;
    CallJournal journal(dir.filePath(QStringLiteral("appel")));
    journal.setStationName(QStringLiteral("Accueil 1"));
    journal.write(CallJournal::Event::Call, QStringLiteral("34"), QStringLiteral("HÉMATO"),
                  QStringLiteral("servi"));
    journal.write(CallJournal::Event::Recall, QStringLiteral("34"), QStringLiteral("HÉMATO"),
                  QStringLiteral("annoncé"));
    const QStringList lines = linesOf(journal.filePath());
    QCOMPARE(lines.size(), 2);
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
    QCOMPARE(lines[0].count(QStringLiteral(" | ")), 5);
    QVERIFY(lines[0].endsWith(QStringLiteral(
        "| Poste  2 | échec mise à jour | ticket 12 3 | COAG | erreur : verrou tenu")));
}

void TestJournal::rotationKeepsAFewBoundedFiles() {
    QTemporaryDir dir;
    const qint64 maxBytes = 300;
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
    QVERIFY(!QFile::exists(current + QStringLiteral(".3")));
    // The newest lines survive, oldest file first, without a gap.
    QVERIFY(kept.last().contains(QStringLiteral("| ticket 40 |")));
    for (int i = 1; i < kept.size(); ++i) {
        const int before = kept[i - 1].section(QStringLiteral(" | "), 3, 3).mid(7).toInt();
        const int after = kept[i].section(QStringLiteral(" | "), 3, 3).mid(7).toInt();
        QCOMPARE(after, before + 1);
    }
}

void TestJournal::refusalIsReportedOnce_data() {
    QTest::addColumn<QString>("refusal");
    // Tests may run as root, for whom permissions refuse nothing: a regular file where the
    // folder should be, and a log that is the full device.
    QTest::newRow("folder cannot be made") << QStringLiteral("folder");
    QTest::newRow("disk full") << QStringLiteral("disk");
}

void TestJournal::refusalIsReportedOnce() {
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("state"));
    if (refusal == QStringLiteral("folder")) {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        folder += QStringLiteral("/appel");
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), folder + QStringLiteral("/appels.log")));
    }
    CallJournal journal(folder);
    QStringList reports;
    journal.setErrorReport([&](const QString& message) { reports += message; });
    for (int ticket = 1; ticket <= 3; ++ticket)
        journal.write(CallJournal::Event::Call, QString::number(ticket), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].startsWith(QStringLiteral("Le journal des appels ne peut pas être écrit")),
             qPrintable(reports[0]));
}

// A disk that was full, then freed, then full again: the receptionist hears of each outage.
void TestJournal::reportComesBackAfterARecovery() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("appels.log"));
    CallJournal journal(dir.path());
    int reports = 0;
    journal.setErrorReport([&](const QString&) { ++reports; });
    const auto call = [&] {
        journal.write(CallJournal::Event::Call, QStringLiteral("5"), QStringLiteral("COAG"),
                      QStringLiteral("servi"));
    };
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), log));
    call();
    call();
    QVERIFY(QFile::remove(log));
    call();
    QCOMPARE(linesOf(log).size(), 1);
    QVERIFY(QFile::remove(log));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), log));
    call();
    QCOMPARE(reports, 2);
}

void TestJournal::folderFollowsTheStateHome_data() {
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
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
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(folder, expected);
}

STATION_TEST_MAIN(TestJournal)
#include "test_journal.moc"
