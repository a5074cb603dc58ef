#pragma once

#include "store/QuerySettings.h"

#include <QStringList>
#include <memory>

// The fixed statements the station runs against the call-list table LISTE_TIRVO, with their texts
// exactly as stored (lines joined with CR LF when run) and their settings.
namespace store {
class Connection;
class Query;
} // namespace store

namespace store::statements {

struct StatementText {
    QStringList lines;
    QuerySettings settings;
};

// Main window: the waiting patients of a date, the waiting analyses of a visit, the validation.
StatementText waitingPatients();
StatementText waitingAnalysesOfVisit();
StatementText markServed();
// The claim before a call: marks the analysis served only where it is still waiting, so that of
// two stations calling it at once exactly one changes a row.
StatementText claimWaiting();
// Gives a claim back when its call could not be made: the analysis waits again, as after the
// review window's un-validation. Only rows still holding the version the claim wrote (bound as
// its transaction number) are touched, so a row served or put back meanwhile stays as it is.
StatementText releaseClaim();

// Review window: the served patients of a date, the served analyses of a visit, the un-validation.
StatementText servedPatients();
StatementText servedAnalysesOfVisit();
StatementText markWaiting();

// Both boards: the analyses of every visit of a date's board in one statement, with the same rows
// as the per-visit query run for each of its visits, in the same order within a visit. The
// waiting one binds the date; the served one binds the date and the next day.
StatementText boardWaitingAnalyses();
StatementText boardServedAnalyses();

// A statement of these on a connection, with its settings.
std::unique_ptr<Query> prepared(Connection& connection, const StatementText& text);

} // namespace store::statements
