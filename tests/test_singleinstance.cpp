/*
 * Checks the single-instance guard. A second guard with the same key detects the first and makes
 * it emit restoreRequested, an empty key turns the guard off, and the socket lives in a private
 * per-user folder rather than the shared temporary folder. privateFolder is tried against a
 * runtime folder from XDG_RUNTIME_DIR and a fallback under TMPDIR, each refused when open to
 * others, a link, or owned by another user. Peer identity is checked with a forked child that
 * changes user. The last case runs two copies of the station executable as real processes. Cases
 * that need root skip otherwise.
 */
#include "ScopedVariable.h"
#include "StationTestMain.h"
#include "platform/services/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The uid and gid the forked child switches to, and the owner given to the "foreign" fallback
// folder.
constexpr uid_t nobody = 65534;

// True only if a connection is accepted within 100 ms. Used to tell whether a guard's server is
// up.
bool listening(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(100);
}

// The process id keeps the key apart from a station running on this machine and from other test
// runs.
QString testKey() {
    return QStringLiteral("appel-test-%1").arg(QCoreApplication::applicationPid());
}

// A child process that becomes another user and connects to the socket at `path`.
pid_t connectAsAnotherUser(const QByteArray& path) {
    // The parent gets the child's pid and returns at once; only the child goes on. The group is
    // dropped before the user, because after setuid the child may no longer change its group. The
    // path must be shorter than sun_path so the zero-filled address ends it.
    const pid_t child = fork();
    if (child != 0)
        return child;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Any failure to change identity or connect ends the child with status 1, which the parent's
    // WEXITSTATUS check catches.
    if (setgid(nobody) != 0 || setuid(nobody) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        _exit(1);
    const ssize_t written = write(fd, "restore\n", 8);
    // Keeps the connection open while the parent inspects the peer.
    sleep(1);
    // _exit skips the atexit handlers and destructors copied from the parent by fork. Status 0
    // means all 8 bytes were written.
    _exit(written == 8 ? 0 : 1);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondGuardAsksTheFirstToComeForward();
    void emptyKeyTurnsTheGuardOff();
    void socketPlantedInTheSharedTemporaryFolderIsIgnored();
    void privateFolder_data();
    void privateFolder();
    void peerOfAnotherUserIsNotTrusted();
    void secondProcessEndsWithoutReadingTheStationFile();
};

// The second guard must find the first listening and report another instance. Its request must
// reach the first as restoreRequested within 2 s; the spy's wait runs the event loop the first
// guard's server needs.
void TestSingleInstance::secondGuardAsksTheFirstToComeForward() {
    SingleInstance first(testKey());
    QVERIFY(!first.anotherInstanceRuns());
    QSignalSpy restore(&first, &SingleInstance::restoreRequested);
    SingleInstance second(testKey());
    QVERIFY(second.anotherInstanceRuns());
    QVERIFY(restore.wait(2000));
}

void TestSingleInstance::emptyKeyTurnsTheGuardOff() {
    SingleInstance first{QString()};
    SingleInstance second{QString()};
    QVERIFY(!first.anotherInstanceRuns());
    QVERIFY(!second.anotherInstanceRuns());
}

// Any local user can listen under the key's name in the shared temporary folder; the station must
// not take that listener for itself and quit.
void TestSingleInstance::socketPlantedInTheSharedTemporaryFolderIsIgnored() {
    // A world-accessible listener at the key's name in the temporary folder stands in for one made
    // by another local user. The guard must ignore it, report no other instance, and listen at its
    // own socketPath.
    QLocalServer planted;
    planted.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(planted.listen(QDir(QDir::tempPath()).filePath(testKey())));
    SingleInstance guard(testKey());
    QVERIFY(!guard.anotherInstanceRuns());
    QVERIFY(listening(SingleInstance::socketPath(testKey())));
}

// Each row sets the state of the runtime folder and of the appel-<uid> fallback under TMPDIR, and
// names which folder privateFolder must return, or none.
void TestSingleInstance::privateFolder_data() {
    QTest::addColumn<QString>("runtimeFolder"); // "private", "open", "unset"
    QTest::addColumn<QString>("fallback");      // "absent", "link", "open", "foreign"
    QTest::addColumn<QString>("expected");      // "runtime", "fallback", "none"
    QTest::newRow("runtime folder") << "private"
                                    << "absent"
                                    << "runtime";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "absent"
                                                   << "fallback";
    QTest::newRow("no runtime folder") << "unset"
                                       << "absent"
                                       << "fallback";
    QTest::newRow("fallback planted as a link") << "unset"
                                                << "link"
                                                << "none";
    QTest::newRow("fallback open to others") << "unset"
                                             << "open"
                                             << "none";
    QTest::newRow("fallback of another user") << "unset"
                                              << "foreign"
                                              << "none";
}

void TestSingleInstance::privateFolder() {
    QFETCH(QString, runtimeFolder);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    // Handing a folder to another user with chown needs root.
    if (fallback == QLatin1String("foreign") && getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    if (runtimeFolder == QLatin1String("open"))
        QVERIFY(chmod(QFile::encodeName(runtime.path()).constData(), 0777) == 0);
    const QString fallbackPath = temporary.filePath(QStringLiteral("appel-%1").arg(getuid()));
    const QByteArray fallbackName = QFile::encodeName(fallbackPath);
    if (fallback == QLatin1String("link"))
        QVERIFY(symlink(QFile::encodeName(elsewhere.path()).constData(),
                        fallbackName.constData()) == 0);
    if (fallback == QLatin1String("open")) {
        QVERIFY(mkdir(fallbackName.constData(), 0700) == 0);
        QVERIFY(chmod(fallbackName.constData(), 0777) == 0);
    }
    if (fallback == QLatin1String("foreign")) {
        QVERIFY(mkdir(fallbackName.constData(), 0700) == 0);
        QVERIFY(chown(fallbackName.constData(), nobody, nobody) == 0);
    }
    // The variables are set only after the folders are prepared, since privateFolder reads them
    // when it is called.
    ScopedVariable xdg("XDG_RUNTIME_DIR", runtimeFolder == QLatin1String("unset")
                                              ? QByteArray()
                                              : QFile::encodeName(runtime.path()));
    ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));

    const QString folder = SingleInstance::privateFolder();
    if (expected == QLatin1String("runtime"))
        QCOMPARE(folder, runtime.path());
    else if (expected == QLatin1String("fallback"))
        QCOMPARE(folder, fallbackPath);
    else
        QVERIFY2(folder.isEmpty(), qPrintable(folder));
    // In both fallback rows no fallback existed beforehand. The returned folder must be a real
    // folder, checked with lstat so a link would not pass, with mode 0700.
    if (expected == QLatin1String("fallback")) {
        struct stat info {};
        QVERIFY(lstat(fallbackName.constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }
    // Without a private folder the guard is off: the station starts.
    SingleInstance guard(testKey());
    // The guard is also built in rows where privateFolder returns nothing; it must still report no
    // other instance.
    QVERIFY(!guard.anotherInstanceRuns());
}

// The kernel's account of the peer decides, so a connection from another user is refused even
// where that user could reach the socket.
void TestSingleInstance::peerOfAnotherUserIsNotTrusted() {
    // peerIsThisUser gets raw descriptors. The child's connection must be refused, and the test's
    // own connection accepted from either end.
    if (getuid() != 0)
        QSKIP("becoming another user needs root");
    QTemporaryDir folder;
    QVERIFY(chmod(QFile::encodeName(folder.path()).constData(), 0777) == 0);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    const QString path = folder.filePath(QStringLiteral("s"));
    QVERIFY(server.listen(path));

    const pid_t child = connectAsAnotherUser(QFile::encodeName(path));
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket* foreign = server.nextPendingConnection();
    QVERIFY(!SingleInstance::peerIsThisUser(foreign->socketDescriptor()));
    int status = 0;
    // Exit status 0 shows the child really changed user, connected and wrote its line, so the
    // refusal above was about a live peer of another user.
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);

    QLocalSocket own;
    own.connectToServer(path);
    QVERIFY(own.waitForConnected(1000));
    QVERIFY(server.waitForNewConnection(1000));
    QVERIFY(SingleInstance::peerIsThisUser(server.nextPendingConnection()->socketDescriptor()));
    QVERIFY(SingleInstance::peerIsThisUser(own.socketDescriptor()));
}

// Two real processes of one executable, the second started under the same name in other letter
// case from another folder. Its working folder holds a FIFO named Ch.txt: reading it would block
// the second instance for good.
void TestSingleInstance::secondProcessEndsWithoutReadingTheStationFile() {
    // The second copy's name differs only in letter case. Its working folder holds a FIFO at
    // Ch.txt, and opening that for reading would block until a writer appears. The second process
    // exiting with code 0 within 20 s, while the first keeps running, shows it left before
    // touching that file.
    QTemporaryDir firstFolder;
    QTemporaryDir secondFolder;
    QTemporaryDir runtime;
    // A name of this run's own, so that a station running on this machine is not disturbed.
    const QString name = testKey();
    const QString lower = firstFolder.filePath(name);
    const QString upper = secondFolder.filePath(name.toUpper());
    QVERIFY(QFile::copy(QStringLiteral(STATION_EXE), lower));
    QVERIFY(QFile::copy(QStringLiteral(STATION_EXE), upper));
    QVERIFY(mkfifo(QFile::encodeName(secondFolder.filePath(QStringLiteral("Ch.txt"))).constData(),
                   0600) == 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the station run without a display. The shared XDG_RUNTIME_DIR
    // puts both processes' guard sockets in one folder.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(firstFolder.path());
    first.start(lower, {});
    QVERIFY(first.waitForStarted());
    // The first instance is up once its guard listens.
    const QString socket = runtime.filePath(QStringLiteral("appel-%1-%2").arg(getuid()).arg(name));
    QTRY_VERIFY_WITH_TIMEOUT(listening(socket), 20000);
    QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(secondFolder.path());
    second.start(upper, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // The first instance never ends by itself, so it is killed and reaped.
    first.kill();
    first.waitForFinished();
}

STATION_TEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
