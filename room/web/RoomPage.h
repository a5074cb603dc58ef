#pragma once

#include "room/RoomCall.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace room {

// What a browser page is told of the room: only what the room's screen shows (ticket, analysis
// and desk of each call, the lab's name while it waits), never the visit code nor anything else
// about the patient.
struct RoomView {
    std::optional<RoomCall> current; // nothing while the room waits for a call
    std::vector<RoomCall> recent;    // newest first
    QString notice;                  // why the room does not follow the calls; empty when it does
    bool voice = false;              // the pages speak
    int recentRows = 6;              // rows of the list of recent calls; 0: no list
    QString labName;                 // shown while the room waits
};

// One announcement for the pages to speak: the clips the room plays, in order.
struct PageAnnouncement {
    qint64 sequence = 0;
    QStringList clips;
    int leadInMs = 0;
};

// The message "state": what the page shows, the room's clock, and an announcement when one
// starts. JSON text, one WebSocket message.
QByteArray stateMessage(const RoomView& view, qint64 nowMs,
                        const std::optional<PageAnnouncement>& announcement = std::nullopt);
// The message "clock": the room's time, which also tells the page the link is alive.
QByteArray clockMessage(qint64 nowMs);
// The page's HTML with the room's state written in, so that it shows the room before its
// script has talked to the server. `page` holds the marker {{STATE}} once.
QByteArray pageWithState(const QByteArray& page, const QByteArray& state);

} // namespace room
