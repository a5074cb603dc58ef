/*
 * Turns a RoomView, the room's clock and an optional announcement into compact JSON text for the
 * pages' WebSocket, and writes the same state into the page's HTML. Each message carries a "type"
 * field naming it, "state" or "clock". pageWithState takes a stateMessage result and the page
 * template. The functions share no state, so they may be called in any order.
 */
#include "room/web/RoomPage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace room {

namespace {

// Every call carries only its ticket, analysis and desk, and the same three keys serve both the
// current call and each row of the recent list.
QJsonObject callObject(const RoomCall& call) {
    return {{QStringLiteral("ticket"), call.ticket},
            {QStringLiteral("analysis"), call.analysis},
            {QStringLiteral("desk"), call.desk}};
}

} // namespace

QByteArray stateMessage(const RoomView& view, qint64 nowMs,
                        const std::optional<PageAnnouncement>& announcement) {
    QJsonArray recent;
    for (const RoomCall& call : view.recent)
        recent.append(callObject(call));
    // With no current call, "current" is written as JSON null rather than left out, so the key is
    // present in every state message.
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("state")},
                        {QStringLiteral("now"), nowMs},
                        {QStringLiteral("voice"), view.voice},
                        {QStringLiteral("recentRows"), view.recentRows},
                        {QStringLiteral("notice"), view.notice},
                        {QStringLiteral("labName"), view.labName},
                        {QStringLiteral("current"),
                         view.current ? QJsonValue(callObject(*view.current)) : QJsonValue()},
                        {QStringLiteral("recent"), recent}};
    // The "announcement" key is present only when one is passed, so states sent for other changes
    // carry none.
    if (announcement)
        message.insert(
            QStringLiteral("announcement"),
            QJsonObject{{QStringLiteral("sequence"), announcement->sequence},
                        {QStringLiteral("clips"), QJsonArray::fromStringList(announcement->clips)},
                        {QStringLiteral("leadInMs"), announcement->leadInMs}});
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray clockMessage(qint64 nowMs) {
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("clock")},
                                     {QStringLiteral("now"), nowMs}})
        .toJson(QJsonDocument::Compact);
}

QByteArray pageWithState(const QByteArray& page, const QByteArray& state) {
    // Inside the page's <script> element a "<" of a ticket or a desk could close it; JSON
    // writes it as an escape, and "<" appears nowhere else in the message.
    QByteArray escaped = state;
    escaped.replace('<', "\\u003c");
    QByteArray filled = page;
    // replace changes every occurrence of the marker in the copy; with no marker, the page comes
    // back unchanged.
    return filled.replace("{{STATE}}", escaped);
}

} // namespace room
