#include "platform/services/CallJournal.h"

#include "platform/services/SystemErrorText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString fileName = QStringLiteral("appels.log");

// Text kept on its line: no line breaks, and no separator that would shift the columns.
QString lineSafe(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text)
        cleaned += (c.category() == QChar::Other_Control || c == u'|') ? QChar(u' ') : c;
    return cleaned;
}

QString field(const QString& text) {
    return lineSafe(text).trimmed();
}

// In the receptionist's words for what she can have mended; the system's for the rarer ones.
QString reasonOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disque plein");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case ELOOP:
        return QStringLiteral("un lien symbolique est à sa place, refusé");
    default:
        return systemErrorText(error);
    }
}

QString failed(const QString& reason, const QString& path) {
    return QStringLiteral("%1 (%2)").arg(reason, path);
}

// A file that someone else could read through or have us write into.
QString refusal(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("ce n'est pas un fichier ordinaire, refusé");
    if (info.st_uid != geteuid())
        return QStringLiteral("le fichier appartient à un autre utilisateur, refusé");
    if (info.st_nlink != 1)
        return QStringLiteral("le fichier a un autre nom (lien physique), refusé");
    return {};
}

class OpenFile {
public:
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Closes it now, for the error a delayed write may give.
    bool close() { return ::close(std::exchange(fd, -1)) == 0; }
    int fd;
};

} // namespace

CallJournal::CallJournal(QString logFolder, qint64 maxLogBytes, int olderFiles)
    : folder(std::move(logFolder)), maxBytes(maxLogBytes), keptFiles(olderFiles) {}

QString CallJournal::defaultFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as freedesktop.org's base directories say.
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir(state).filePath(QStringLiteral("appel"));
    return QDir::home().filePath(QStringLiteral(".local/state/appel"));
}

QString CallJournal::filePath() const {
    return QDir(folder).filePath(fileName);
}

QString CallJournal::eventName(Event event) {
    switch (event) {
    case Event::Call:
        return QStringLiteral("appel");
    case Event::Recall:
        return QStringLiteral("rappel");
    case Event::Validation:
        return QStringLiteral("validation");
    case Event::Unvalidation:
        return QStringLiteral("dévalidation");
    case Event::FailedUpdate:
        return QStringLiteral("échec mise à jour");
    case Event::ConnectionLost:
        return QStringLiteral("connexion perdue");
    case Event::LostClaim:
        return QStringLiteral("déjà appelé ailleurs");
    }
    return QStringLiteral("événement");
}

void CallJournal::write(Event event, const QString& ticket, const QString& analysis,
                        const QString& result) noexcept {
    try {
        setFailure(append(formatLine(event, ticket, analysis, result)));
    } catch (...) {
        // Out of memory while formatting: the call goes on without its line.
    }
}

QByteArray CallJournal::formatLine(Event event, const QString& ticket, const QString& analysis,
                                   const QString& result) const {
    QStringList fields = {
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        field(station),
        eventName(event),
    };
    if (event == Event::ConnectionLost)
        fields << field(result);
    else // The ticket as the tile shows it: a blank in it is part of it.
        fields << QStringLiteral("ticket ") + lineSafe(ticket) << field(analysis) << field(result);
    return (fields.join(QStringLiteral(" | ")) + u'\n').toUtf8();
}

QString CallJournal::append(const QByteArray& line) const {
    if (!QDir().mkpath(folder))
        return QStringLiteral("dossier %1 impossible à créer").arg(folder);
    const QString path = filePath();
    for (bool rotated = false;; rotated = true) {
        // Private from its creation; a link in its place is refused, not followed.
        OpenFile file(::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                             0600));
        if (file.fd < 0)
            return failed(reasonOf(errno), path);
        struct stat info {};
        if (fstat(file.fd, &info) != 0)
            return failed(reasonOf(errno), path);
        if (const QString refused = refusal(info); !refused.isEmpty())
            return failed(refused, path);
        if (!rotated && info.st_size > 0 && info.st_size + line.size() > maxBytes) {
            if (const QString error = rotate(); !error.isEmpty())
                return error;
            continue;
        }
        for (qsizetype done = 0; done < line.size();) {
            const ssize_t written =
                ::write(file.fd, line.constData() + done, size_t(line.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                const int error = errno;
                // No half line for the next one to run on from.
                [[maybe_unused]] const int trimmed = ftruncate(file.fd, info.st_size);
                return failed(reasonOf(error), path);
            }
            done += written;
        }
        if (!file.close())
            return failed(reasonOf(errno), path);
        return {};
    }
}

QString CallJournal::rotate() const {
    const QByteArray current = QFile::encodeName(filePath());
    const auto older = [&](int n) { return current + '.' + QByteArray::number(n); };
    // unlink and rename act on a link itself, never on the file it names.
    ::unlink(older(keptFiles).constData());
    for (int n = keptFiles - 1; n >= 1; --n)
        ::rename(older(n).constData(), older(n + 1).constData());
    const int moved = keptFiles < 1 ? ::unlink(current.constData())
                                    : ::rename(current.constData(), older(1).constData());
    if (moved != 0)
        return failed(reasonOf(errno) + QStringLiteral(", impossible à renommer"), filePath());
    return {};
}

void CallJournal::setFailure(const QString& failure) {
    if (failure == lastFailure)
        return;
    lastFailure = failure;
    if (onState)
        onState(failure);
}
