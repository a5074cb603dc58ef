#pragma once

#include <QString>
#include <functional>

// The journal of calls: one line per event in a per-user log, so that "was ticket 34 called, and
// when?" has an answer with grep. A line reads
//     2026-03-02 09:14:07 | Accueil 1 | appel | ticket 34 | HÉMATO | servi
// Writing never throws and never stops a call: when the folder or the disk refuses, the error
// callback hears it once, and again only after a line was written in between.
class CallJournal {
public:
    enum class Event {
        Call,
        Recall,
        Validation,
        Unvalidation,
        FailedUpdate,
        ConnectionLost,
        LostClaim
    };
    using ErrorReport = std::function<void(const QString& message)>;

    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int defaultKeptFiles = 4;

    // The log is <folder>/appels.log; when a line would take it past maxBytes it becomes
    // appels.log.1 (the older ones move up, the one beyond keptFiles is dropped).
    explicit CallJournal(QString folder = defaultFolder(), qint64 maxBytes = defaultMaxBytes,
                         int keptFiles = defaultKeptFiles);

    // $XDG_STATE_HOME/appel, else ~/.local/state/appel.
    static QString defaultFolder();
    QString filePath() const;

    void setStationName(const QString& name) { station = name; }
    void setErrorReport(ErrorReport report) { onError = std::move(report); }

    // result: what came of it, e.g. "servi" or "erreur : <detail>".
    void write(Event event, const QString& ticket, const QString& analysis,
               const QString& result) noexcept;

    static QString eventName(Event event);

private:
    QString folder;
    qint64 maxBytes;
    int keptFiles;
    QString station;
    ErrorReport onError;
    bool errorReported = false;

    QByteArray formatLine(Event event, const QString& ticket, const QString& analysis,
                          const QString& result) const;
    bool rotateFor(qint64 lineBytes, QString& error) const;
    bool append(const QByteArray& line, QString& error) const;
    void report(const QString& error);
};
