#pragma once

#include "board/TileKeys.h"
#include "store/CallRecords.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace store {
class CallsTable;
}

// The calls this desk left to a waiting room, until a room answers for each, and whether a room
// is there at all. The desk's window goes on meanwhile: the rows are read every 100 ms on the
// window's connection (one indexed lookup each). A call no room has taken within `pickupMs` is
// given up; one a room queued is waited for while that room is alive (it answers "trop tard"
// itself past its room/maxDelay), at most `queuedMs`.
class RoomHandoff : public QObject {
    Q_OBJECT
public:
    static constexpr int pollMs = 100;
    static constexpr int presenceMs = 3000;
    static constexpr int pickupMs = 8000;
    static constexpr int queuedMs = 320 * 1000;

    struct Waiting {
        qint64 id = 0; // the call's row in the calls table
        AnalysisTileKeys keys;
        QString ticket;
        QString analysis;
        qint64 claimTransaction = 0;
        QElapsedTimer since;
        int ahead = -1;
    };

    struct Parts {
        store::CallsTable* callsTable = nullptr;
        // The room this desk's calls are for (announce/room); empty: any.
        std::function<QString()> room;
        // Whether this desk leaves its voice to a room now (presence is followed only then).
        std::function<bool()> leftToRoom;
        // A room started the call (`started`), or it will never be: `reason` says why.
        std::function<void(const Waiting& call, bool started, const QString& reason)> answered;
        // « Salle : … » for the status bar; empty: nothing to show.
        std::function<void(const QString&)> show;
    };

    explicit RoomHandoff(Parts parts, QObject* parent = nullptr);

    void add(Waiting call);
    bool waiting() const { return !calls.empty(); }
    // Asks the rooms' table now; the indicator follows. Throws when the database cannot be asked.
    store::RoomPresence presence();

private:
    void poll();
    void showState();
    // True when this call is settled (answered or given up).
    bool settle(Waiting& call);
    bool roomAlive() const;

    Parts parts;
    std::vector<Waiting> calls;
    QTimer polling;
    QTimer presenceCheck;
    store::RoomPresence lastPresence;
    bool presenceKnown = false;
    // An answer may rebuild the board, which lets the message loop (and this timer) run.
    bool settling = false;
};
