/*
 * Keeps one instance per key through a local socket in a private folder. The constructor first
 * connects to the path. If a process of the same user answers, it sends the restore command and
 * records that another instance runs; otherwise it listens on that path itself. Each accepted
 * peer's user is checked with SO_PEERCRED before its data may emit restoreRequested. An empty key,
 * or no private folder, leaves the guard off with no server.
 */
#include "platform/services/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Caps each of the probe's two waits, connecting and writing, at one second.
constexpr int answerWaitMs = 1000;
const QByteArray restoreCommand = "restore\n";

// A real folder (not a link), owned by this user, that nobody else may enter or write.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // 0077 masks the group and other permission bits; any of them set makes the folder unusable
    // here.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    if (key.isEmpty())
        return;
    const QString path = socketPath(key);
    if (path.isEmpty()) {
        std::fputs("appel: pas de dossier privé pour le contrôle d'instance unique ; il est "
                   "désactivé\n",
                   stderr);
        return;
    }
    QLocalSocket probe;
    probe.connectToServer(path);
    // A server that accepts but runs as another user counts as no instance. The probe is dropped,
    // and listen then finds the path taken, removes it and listens in its place.
    if (probe.waitForConnected(answerWaitMs) && peerIsThisUser(probe.socketDescriptor())) {
        otherRuns = true;
        probe.write(restoreCommand);
        probe.waitForBytesWritten(answerWaitMs);
        probe.disconnectFromServer();
        return;
    }
    probe.abort();
    listen(path);
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen(const QString& path) {
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // A socket left behind by an instance that crashed, or one not ours: nobody trusted
        // answered it, so take it over.
        QLocalServer::removeServer(path);
        server->listen(path);
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptPeers);
}

void SingleInstance::acceptPeers() {
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        // Each peer, kept or aborted, is freed once it disconnects.
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!peerIsThisUser(peer->socketDescriptor())) {
            peer->abort();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // Any chunk containing the word is enough; the newline that restoreCommand ends with
            // is not required.
            if (peer->readAll().contains("restore"))
                emit restoreRequested();
        });
    }
}

QString SingleInstance::defaultKey() {
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // For uid 1000 and an executable named Appel, this gives appel-1000-appel.
    return QStringLiteral("appel-%1-%2").arg(getuid()).arg(executable.toLower());
}

QString SingleInstance::socketPath(const QString& key) {
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(key);
}

QString SingleInstance::privateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // mkdir fails on anything already there, link included; the check below decides.
    const QString fallback =
        QDir(QDir::tempPath()).filePath(QStringLiteral("appel-%1").arg(getuid()));
    // The mode 0700 can only be narrowed by the umask, never widened.
    mkdir(QFile::encodeName(fallback).constData(), 0700);
    return isPrivateFolder(fallback) ? fallback : QString();
}

bool SingleInstance::peerIsThisUser(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // A negative descriptor, a failed query and another uid all count as a stranger.
    if (socketDescriptor < 0 ||
        getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}
