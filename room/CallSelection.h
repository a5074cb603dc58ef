#pragma once

#include "room/RoomCall.h"

#include <QDateTime>
#include <map>
#include <vector>

namespace room {

// Decides which rows of the calls table are new to the room and which of them are spoken. Rows
// are read by moment over a window that reaches back before the last read, so that a row whose
// transaction committed late (out of its id order) is still found; each id is taken once.
class CallSelection {
public:
    // A call first seen this long after it was written is shown but not spoken: after an outage
    // the room does not read out a backlog of patients long gone to their desk.
    static constexpr qint64 staleMs = 2 * 60 * 1000;
    // How far before the last read the next one reaches back.
    static constexpr qint64 lookBackMs = 10 * 60 * 1000;

    struct Taken {
        std::vector<RoomCall> fresh;   // every row not seen before, in id order
        std::vector<RoomCall> toSpeak; // those of them to announce, in the same order
    };

    // The moment the next read starts from; before the first read, the start of `today`.
    QDateTime readFrom(QDate today) const;
    // The rows read from readFrom(), in id order, and the server's time of the read. The first
    // read is what was there before the room started: shown, never spoken.
    Taken take(const std::vector<RoomCall>& rows, const QDateTime& serverNow);
    bool started() const { return lastRead.isValid(); }

private:
    std::map<qint64, QDateTime> seen; // id → moment
    QDateTime lastRead;
};

} // namespace room
