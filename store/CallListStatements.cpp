#include "store/CallListStatements.h"

#include "store/Query.h"

namespace store::statements {

StatementText waitingPatients() {
    return {{QStringLiteral("Select DISTINCT COD_RECH,NUM_PAS,NOM_PAS,PRE_PAS,COLOR_SEXE,VALIDE "
                            "From  LISTE_TIRVO"),
             QStringLiteral("where (DAT_VIS=:DAT_VIS) and ((VALIDE = '')or(VALIDE is null))and "
                            "(TYPE_PARA <>'')  "),
             QString(), QString(), QString(), QString()},
            QuerySettings{.trimFixedChar = false}};
}

StatementText waitingAnalysesOfVisit() {
    return {{QStringLiteral("Select * From  LISTE_TIRVO"),
             QStringLiteral("where (COD_RECH=:COD_RECH) and ((VALIDE = '')or(VALIDE is null))and "
                            "(TYPE_PARA <>'')"),
             QString(), QString(), QString(), QString()},
            QuerySettings{}};
}

StatementText markServed() {
    return {{QStringLiteral("update LISTE_TIRVO"), QStringLiteral("set VALIDE='True'"),
             QStringLiteral("where COD_RECH=:COD_RECH and TYPE_PARA=:TYPE_PARA")},
            QuerySettings{}};
}

StatementText claimWaiting() {
    return {{QStringLiteral("update LISTE_TIRVO"), QStringLiteral("set VALIDE='True'"),
             QStringLiteral("where COD_RECH=:COD_RECH and TYPE_PARA=:TYPE_PARA"),
             QStringLiteral("and ((VALIDE = '')or(VALIDE is null))")},
            QuerySettings{.notesTransaction = true}};
}

StatementText releaseClaim() {
    return {{QStringLiteral("update LISTE_TIRVO"), QStringLiteral("set VALIDE = null"),
             QStringLiteral("where COD_RECH=:COD_RECH and TYPE_PARA=:TYPE_PARA"),
             QStringLiteral("and VALIDE='True' and RDB$RECORD_VERSION=:CLAIM")},
            QuerySettings{}};
}

StatementText servedPatients() {
    return {{QStringLiteral("Select DISTINCT COD_RECH,NUM_PAS,NOM_PAS,PRE_PAS,COLOR_SEXE,VALIDE "
                            "From  LISTE_TIRVO"),
             QStringLiteral("where (cast (DAT_VIS as date )=:DAT_VIS) and (VALIDE ='True')and "
                            "(TYPE_PARA <>'')")},
            QuerySettings{}};
}

StatementText servedAnalysesOfVisit() {
    return {{QStringLiteral("Select * From  LISTE_TIRVO"),
             QStringLiteral("where (COD_RECH=:COD_RECH) and (VALIDE = 'True')and (TYPE_PARA <>'')"),
             QString(), QString(), QString(), QString()},
            QuerySettings{}};
}

StatementText markWaiting() {
    return {{QStringLiteral("update LISTE_TIRVO"), QStringLiteral("set VALIDE = null"),
             QStringLiteral("where COD_RECH=:COD_RECH and TYPE_PARA=:TYPE_PARA")},
            QuerySettings{}};
}

// The day's visits are found through the DAT_VIS index and their rows through the COD_RECH index
// (a join; an IN subquery makes the engine scan the whole table). Within a visit the per-visit
// query returns the rows in storage order, which the sort on the row's key reproduces. Only the
// columns the board reads are selected.
StatementText boardWaitingAnalyses() {
    return {
        {QStringLiteral("select L.COD_RECH, L.NUM_PAS, L.TYPE_PARA, L.COLOR"),
         QStringLiteral("from (select distinct COD_RECH from LISTE_TIRVO"),
         QStringLiteral("      where (DAT_VIS = :DAT_VIS) and ((VALIDE = '') or (VALIDE is "
                        "null)) and (TYPE_PARA <> '')) V"),
         QStringLiteral("join LISTE_TIRVO L on L.COD_RECH = V.COD_RECH"),
         QStringLiteral("where ((L.VALIDE = '') or (L.VALIDE is null)) and (L.TYPE_PARA <> '')"),
         QStringLiteral("order by L.RDB$DB_KEY")},
        QuerySettings{}};
}

// The served patients query compares the date part of DAT_VIS; a range on DAT_VIS means the same
// and can use the index.
StatementText boardServedAnalyses() {
    return {{QStringLiteral("select L.COD_RECH, L.NUM_PAS, L.TYPE_PARA, L.COLOR"),
             QStringLiteral("from (select distinct COD_RECH from LISTE_TIRVO"),
             QStringLiteral("      where (DAT_VIS >= :DAT_VIS) and (DAT_VIS < :NEXT_DAY) and "
                            "(VALIDE = 'True') and (TYPE_PARA <> '')) V"),
             QStringLiteral("join LISTE_TIRVO L on L.COD_RECH = V.COD_RECH"),
             QStringLiteral("where (L.VALIDE = 'True') and (L.TYPE_PARA <> '')"),
             QStringLiteral("order by L.RDB$DB_KEY")},
            QuerySettings{}};
}

std::unique_ptr<Query> prepared(Connection& connection, const StatementText& text) {
    return std::make_unique<Query>(connection, text.lines, text.settings);
}

} // namespace store::statements
