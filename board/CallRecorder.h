#pragma once

#include "board/TileKeys.h"
#include "platform/services/CallJournal.h"

#include <QString>
#include <functional>
#include <optional>

namespace store {
class CallsTable;
enum class CallKind;
enum class CallVoice;
} // namespace store

// The one writer of call events: every call, recall, validation, un-validation, lost claim and
// failed update reaches the journal and, when it changed what a patient sees, the shared table of
// calls through here.
class CallRecorder {
public:
    struct Parts {
        // None: no journal line.
        CallJournal* journal = nullptr;
        // None: no row in the shared table.
        store::CallsTable* callsTable = nullptr;
        // The station's name as the calls table records it.
        std::function<QString()> currentStation;
    };

    explicit CallRecorder(Parts parts);

    // A journal line only: what was tried and what came of it.
    void note(CallJournal::Event event, const QString& ticket, const QString& analysis,
              const QString& result) const;
    // A row in the shared table only, saying who speaks it and (for a room) which room; false
    // when it could not be written.
    bool record(store::CallKind kind, const AnalysisTileKeys& keys, const QString& ticket,
                store::CallVoice voice, const QString& room = QString()) const;
    // A call left to a waiting room: its row, and the row's id; none when it could not be
    // written or found again.
    std::optional<qint64> recordForRoom(store::CallKind kind, const AnalysisTileKeys& keys,
                                        const QString& ticket, const QString& room) const;
    // A call, recall or un-validation that took place: its journal line and, unless it was
    // recorded before (a call handed to the waiting room), its row in the table.
    void done(store::CallKind kind, const AnalysisTileKeys& keys, const QString& ticket,
              const QString& analysis, const QString& result, bool recordedBefore,
              store::CallVoice voice) const;

private:
    Parts parts;
};
