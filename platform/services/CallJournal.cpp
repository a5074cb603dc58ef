#include "platform/services/CallJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString fileName = QStringLiteral("appels.log");

// One field of a line: no line breaks, and no separator that would shift the columns.
QString field(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text)
        cleaned += (c.category() == QChar::Other_Control || c == u'|') ? QChar(u' ') : c;
    return cleaned.trimmed();
}

} // namespace

CallJournal::CallJournal(QString folder, qint64 maxBytes, int keptFiles)
    : folder(std::move(folder)), maxBytes(maxBytes), keptFiles(keptFiles) {}

QString CallJournal::defaultFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification ignores a relative path.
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
        const QByteArray line = formatLine(event, ticket, analysis, result);
        QString error;
        if (rotateFor(line.size(), error) && append(line, error)) {
            errorReported = false;
            return;
        }
        report(error);
    } catch (...) {
        // Out of memory while formatting: the call goes on without its line.
    }
}

QByteArray CallJournal::formatLine(Event event, const QString& ticket, const QString& analysis,
                                   const QString& result) const {
    const QStringList fields = {
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        field(station),
        eventName(event),
        QStringLiteral("ticket ") + field(ticket),
        field(analysis),
        field(result),
    };
    return (fields.join(QStringLiteral(" | ")) + u'\n').toUtf8();
}

bool CallJournal::rotateFor(qint64 lineBytes, QString& error) const {
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("dossier %1 impossible à créer").arg(folder);
        return false;
    }
    const QString current = filePath();
    const qint64 size = QFileInfo(current).size();
    if (size == 0 || size + lineBytes <= maxBytes)
        return true;
    const auto older = [&](int n) { return current + u'.' + QString::number(n); };
    QFile::remove(older(keptFiles));
    for (int n = keptFiles - 1; n >= 1; --n)
        QFile::rename(older(n), older(n + 1));
    if (keptFiles < 1 ? !QFile::remove(current) : !QFile::rename(current, older(1))) {
        error = QStringLiteral("%1 impossible à renommer").arg(current);
        return false;
    }
    return true;
}

bool CallJournal::append(const QByteArray& line, QString& error) const {
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.fileName() + QStringLiteral(" : ") + file.errorString();
        return false;
    }
    // Unwritten bytes show at the flush, e.g. on a full disk.
    if (file.write(line) != line.size() || !file.flush()) {
        error = file.fileName() + QStringLiteral(" : ") + file.errorString();
        return false;
    }
    return true;
}

void CallJournal::report(const QString& error) {
    if (errorReported)
        return;
    errorReported = true;
    if (onError)
        onError(QStringLiteral("Le journal des appels ne peut pas être écrit ; les appels "
                               "continuent sans lui. ") +
                error);
}
