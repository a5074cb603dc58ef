/*
 * Turns call events into journal lines and rows of the calls table; each of the two is skipped
 * when its pointer in Parts is null. record writes one row stamped with the current station.
 * recordForRoom writes a room row, then looks up its id with the same fields. done always writes
 * the journal line and adds the row only when it was not recorded before.
 */
#include "board/CallRecorder.h"

#include "store/CallsTable.h"

#include <QDateTime>

namespace {

// Maps each call kind to its journal event. A value outside the three named kinds falls through to
// Call.
CallJournal::Event journalEvent(store::CallKind kind) {
    switch (kind) {
    case store::CallKind::Call:
        return CallJournal::Event::Call;
    case store::CallKind::Recall:
        return CallJournal::Event::Recall;
    case store::CallKind::Unvalidation:
        return CallJournal::Event::Unvalidation;
    }
    return CallJournal::Event::Call;
}

} // namespace

CallRecorder::CallRecorder(Parts recorderParts) : parts(std::move(recorderParts)) {}

void CallRecorder::note(CallJournal::Event event, const QString& ticket, const QString& analysis,
                        const QString& result) const {
    if (parts.journal)
        parts.journal->write(event, ticket, analysis, result);
}

bool CallRecorder::record(store::CallKind kind, const AnalysisTileKeys& keys, const QString& ticket,
                          store::CallVoice voice, const QString& room) const {
    // With no table there is nothing to write, and this counts as success.
    if (!parts.callsTable)
        return true;
    // The station is empty when no currentStation function was given.
    const QString station = parts.currentStation ? parts.currentStation() : QString();
    return parts.callsTable->write({QDateTime(), station, keys.visit,
                                    store::DbText::fromString(ticket), keys.analysisType, kind,
                                    voice, room});
}

std::optional<qint64> CallRecorder::recordForRoom(store::CallKind kind,
                                                  const AnalysisTileKeys& keys,
                                                  const QString& ticket,
                                                  const QString& room) const {
    // A missing table or a failed write gives no id, and the lookup is not tried.
    if (!parts.callsTable || !record(kind, keys, ticket, store::CallVoice::Room, room))
        return std::nullopt;
    const QString station = parts.currentStation ? parts.currentStation() : QString();
    try {
        // Looks up the row with the same fields just written. An exception from the lookup yields
        // no id instead of escaping.
        return parts.callsTable->lastWritten({QDateTime(), station, keys.visit,
                                              store::DbText::fromString(ticket), keys.analysisType,
                                              kind, store::CallVoice::Room, room});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CallRecorder::done(store::CallKind kind, const AnalysisTileKeys& keys, const QString& ticket,
                        const QString& analysis, const QString& result, bool recordedBefore,
                        store::CallVoice voice) const {
    // The journal line comes first, and is written whether or not the row is.
    note(journalEvent(kind), ticket, analysis, result);
    if (!recordedBefore)
        record(kind, keys, ticket, voice);
}
