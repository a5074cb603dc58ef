#pragma once

#include "store/Query.h"

#include <QStringList>

// The fixed statements the station runs against the call-list table LISTE_TIRVO, with their texts
// exactly as stored (lines joined with CR LF when run) and their settings.
namespace store::statements {

struct StatementText {
    QStringList lines;
    QuerySettings settings;
};

// Main window: the waiting patients of a date, the waiting analyses of a visit, the validation.
StatementText Liste_patient();
StatementText Liste_ANALYSE_waiting();
StatementText Update_valide();
// The claim before a call: marks the analysis served only where it is still waiting, so that of
// two stations calling it at once exactly one changes a row.
StatementText claimWaiting();

// Review window: the served patients of a date, the served analyses of a visit, the
// un-validation.
StatementText LISTE_TIRVO_VALIDE();
StatementText Liste_ANALYSE_served();
StatementText Update_Dvalide();

// Both boards: the analyses of every visit of a date's board in one statement, with the same rows
// as the per-visit query run for each of its visits, in the same order within a visit. The
// waiting one binds the date; the served one binds the date and the next day.
StatementText boardWaitingAnalyses();
StatementText boardServedAnalyses();

} // namespace store::statements
