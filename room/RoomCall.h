#pragma once

#include "store/CallRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace room {

// One row of the calls table as the waiting room uses it: texts decoded for the screen.
struct RoomCall {
    qint64 id = 0;
    QDateTime moment; // the server's time of the write
    QString desk;     // the calling station's name (line 2 of its station file)
    QString visitCode;
    QString ticket;
    QString analysis;
    store::CallKind kind = store::CallKind::Call;
    store::CallVoice voice = store::CallVoice::Unsaid;
    QString room; // the room it is meant for; empty: any
    store::RoomState state = store::RoomState::Unanswered;
    QString answeredBy; // the room that answered for it

    bool spoken() const { return kind != store::CallKind::Unvalidation; }
};

// The number at the end of a desk's name ("Accueil 2" → 2); nothing when the name ends in none.
std::optional<int> deskNumber(const QString& desk);

} // namespace room
