#pragma once

#include "room/RoomCall.h"

#include <QDateTime>
#include <map>
#include <vector>

namespace room {

// Decides which rows of the calls table are new to the room and which of them it speaks. Rows
// are read by moment over a window that reaches back before the last read, so that a row whose
// transaction committed late (out of its id order) is still found; each row is taken once. A row
// is known by its id and its moment together: a calls table made again gives its ids again.
class CallSelection {
public:
    // How far before the last read the next one reaches back.
    static constexpr qint64 lookBackMs = 10 * 60 * 1000;

    struct Rules {
        // A call older than this is shown but not spoken: after an outage the room does not read
        // out a backlog of patients long gone to their desk.
        qint64 maxDelayMs = 60 * 1000;
        // This room's name: calls meant for another room are only listed.
        QString name = QStringLiteral("Salle");
        // Calls their desk has spoken are spoken again.
        bool speakDeskCalls = false;
    };

    struct Taken {
        std::vector<RoomCall> fresh;   // every row not seen before, in id order
        std::vector<RoomCall> toSpeak; // those of them to announce, in the same order
        // Calls left to this room that are already too old to be spoken: their desk waits for an
        // answer.
        std::vector<RoomCall> late;
    };

    CallSelection() = default;
    explicit CallSelection(Rules chosen) : rules(std::move(chosen)) {}

    // The moment the next read starts from; before the first read, the start of `today`.
    QDateTime readFrom(QDate today) const;
    // The rows read from readFrom(), in id order, and the server's time of the read. The first
    // read is what was there before the room started: of it, only young calls no room has
    // started, and this room's own calls cut before their end (a crash), are spoken.
    Taken take(const std::vector<RoomCall>& rows, const QDateTime& serverNow);
    bool started() const { return lastRead.isValid(); }
    const Rules& ruleSet() const { return rules; }

private:
    bool forThisRoom(const RoomCall& call) const;

    Rules rules;
    std::map<qint64, QDateTime> seen; // id → moment
    QDateTime lastRead;
};

} // namespace room
