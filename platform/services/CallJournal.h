#pragma once

#include <QString>
#include <functional>

// The journal of calls: one line per event in a per-user log, so that "was ticket 34 called, and
// when?" has an answer with grep. A line reads
//     2026-03-02 09:14:07 | Accueil 1 | appel | ticket 34 | HÉMATO | servi
// and a lost connection, which has no ticket, reads
//     2026-03-02 09:14:07 | Accueil 1 | connexion perdue | <reason>
// Writing never throws and never stops a call. The file is the user's own: made private, and
// never written through a link or into another user's file planted in its place.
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
    // Hears why the journal cannot be written, when that reason changes, and an empty reason
    // once a line is written again.
    using StateReport = std::function<void(const QString& failure)>;

    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int defaultKeptFiles = 4;

    // The log is <logFolder>/appels.log; when a line would take it past maxLogBytes it becomes
    // appels.log.1 (the older ones move up, the one beyond olderFiles is dropped).
    explicit CallJournal(QString logFolder = defaultFolder(), qint64 maxLogBytes = defaultMaxBytes,
                         int olderFiles = defaultKeptFiles);

    // $XDG_STATE_HOME/appel, else ~/.local/state/appel.
    static QString defaultFolder();
    QString filePath() const;

    void setStationName(const QString& name) { station = name; }
    void setStateReport(StateReport report) { onState = std::move(report); }
    // Why the last line could not be written (in French, the file named); empty when it was.
    const QString& failure() const { return lastFailure; }

    // result: what came of it, e.g. "servi" or "erreur : <detail>"; for a lost connection, the
    // reason (ticket and analysis are not written).
    void write(Event event, const QString& ticket, const QString& analysis,
               const QString& result) noexcept;

    static QString eventName(Event event);

private:
    QString folder;
    qint64 maxBytes;
    int keptFiles;
    QString station;
    StateReport onState;
    QString lastFailure;

    QByteArray formatLine(Event event, const QString& ticket, const QString& analysis,
                          const QString& result) const;
    // Empty when the line is in the file; else why not.
    QString append(const QByteArray& line) const;
    QString rotate() const;
    void setFailure(const QString& failure);
};
