#pragma once

#include "room/RoomCall.h"

#include <QObject>
#include <QThread>
#include <deque>
#include <functional>
#include <vector>

namespace room {

// The room's one voice: announcements wait their turn and are spoken one after the other, each
// whole, on a thread of their own so that the screen and the following of the calls table go on
// while the room speaks. `started` comes on the owner's thread just before an announcement's
// first sound, so the screen shows the number as it is spoken, not before.
class AnnouncementQueue : public QObject {
    Q_OBJECT
public:
    // Speaks one call and returns when it has been heard; runs on the queue's thread. What it
    // throws is reported through `failed` and the next announcement follows.
    using Speak = std::function<void(const RoomCall&)>;

    // Asked on the owner's thread as a call's turn comes: false drops it unspoken (too late, or
    // given up meanwhile), and the next one's turn comes.
    using Admit = std::function<bool(const RoomCall&)>;

    explicit AnnouncementQueue(Speak speak, QObject* parent = nullptr);
    ~AnnouncementQueue() override;

    void setAdmit(Admit admit) { admitting = std::move(admit); }
    void add(const RoomCall& call);
    // From any thread: the call's sound has started; `sounding` follows on the owner's thread.
    void reportSound(const RoomCall& call);
    // The calls still waiting, taken out of the queue (the room is stopping).
    std::vector<RoomCall> takeWaiting();
    bool busy() const { return speaking; }
    size_t waiting() const { return queue.size(); }

signals:
    void started(const room::RoomCall& call);
    void finished(const room::RoomCall& call);
    void failed(const room::RoomCall& call, const QString& reason);
    // The call's sound has started: its device took the first clip.
    void sounding(const room::RoomCall& call);
    // Nothing is spoken and nothing waits.
    void idle();

private:
    void next();
    void done(const RoomCall& call, const QString& failure);

    Speak speak;
    Admit admitting;
    QThread voice;
    QObject* voiceContext = nullptr;
    std::deque<RoomCall> queue;
    bool speaking = false;
};

} // namespace room
