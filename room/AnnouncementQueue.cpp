/*
 * Speaks calls one at a time. add queues a call, and next hands the front call that passes the
 * admit check to the speak function on a dedicated thread, which it reaches by posting to a
 * context object living there. The result comes back to the owner's thread through a queued call
 * to done, which reports it and runs next again. The speaking flag keeps a second announcement
 * from starting meanwhile.
 */
#include "room/AnnouncementQueue.h"

#include <QMetaObject>
#include <exception>

namespace room {

AnnouncementQueue::AnnouncementQueue(Speak speakCall, QObject* parent)
    : QObject(parent), speak(std::move(speakCall)) {
    // The context has no parent so that it can be moved to the thread. It is deleted there by
    // deleteLater once the thread finishes.
    voiceContext = new QObject;
    voiceContext->moveToThread(&voice);
    connect(&voice, &QThread::finished, voiceContext, &QObject::deleteLater);
    voice.setObjectName(QStringLiteral("room voice"));
    voice.start();
}

AnnouncementQueue::~AnnouncementQueue() {
    // The announcement under way is heard to its end; the waiting ones are dropped.
    queue.clear();
    voice.quit();
    voice.wait();
}

void AnnouncementQueue::add(const RoomCall& call) {
    queue.push_back(call);
    // While an announcement is under way, the call only waits; done reaches it through next.
    if (!speaking)
        next();
}

void AnnouncementQueue::reportSound(const RoomCall& call) {
    QMetaObject::invokeMethod(
        this, [this, call] { emit sounding(call); }, Qt::QueuedConnection);
}

std::vector<RoomCall> AnnouncementQueue::takeWaiting() {
    std::vector<RoomCall> waitingCalls(queue.begin(), queue.end());
    queue.clear();
    return waitingCalls;
}

void AnnouncementQueue::next() {
    while (!queue.empty() && admitting && !admitting(queue.front()))
        queue.pop_front();
    if (queue.empty()) {
        emit idle();
        return;
    }
    const RoomCall call = queue.front();
    queue.pop_front();
    speaking = true;
    emit started(call);
    QMetaObject::invokeMethod(voiceContext, [this, call] {
        QString failure;
        try {
            speak(call);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Dropped by Qt when the queue is gone meanwhile.
        QMetaObject::invokeMethod(
            this, [this, call, failure] { done(call, failure); }, Qt::QueuedConnection);
    });
}

void AnnouncementQueue::done(const RoomCall& call, const QString& failure) {
    speaking = false;
    if (failure.isEmpty())
        emit finished(call);
    else
        emit failed(call, failure);
    next();
}

} // namespace room
