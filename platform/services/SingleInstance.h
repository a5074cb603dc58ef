#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running station per user and executable file name. The first instance listens under a
// key; a later one asks it to restore and raise its main window, then ends.
//
// The socket lives in a folder only this user can write (the per-user runtime folder, else a
// private folder of ours in the temporary folder), and either side trusts the other only when
// the kernel says it runs as the same user: another local user can neither plant a socket that
// makes the station quit nor bring its window forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty key turns the guard off (tests that run many windows in one process).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The key of this user and this executable's file name, compared without letter case.
    static QString defaultKey();

    // The socket's full path for a key; empty when no private folder could be had (the guard is
    // then off, and the station starts).
    static QString socketPath(const QString& key);
    // The private folder: $XDG_RUNTIME_DIR when it is ours and closed to others, else
    // <temporary folder>/appel-<uid>, created 0700 and checked; empty when neither is safe.
    static QString privateFolder();
    // True when the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

    // True when another instance was already running; it has been asked to come forward.
    bool anotherInstanceRuns() const { return otherRuns; }

signals:
    void restoreRequested();

private:
    void listen(const QString& path);
    void acceptPeers();

    QLocalServer* server = nullptr;
    bool otherRuns = false;
};
