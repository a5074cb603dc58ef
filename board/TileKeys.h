#pragma once

#include "store/DbText.h"

#include <QMetaType>

// The keys a tile carries for the statements run from it, as the bytes the database sent.
struct PatientTileKeys {
    store::DbText visit;
    int analysisGroup = -1; // position of its group in the analysis area, -1 for none
};

struct AnalysisTileKeys {
    store::DbText visit;
    store::DbText analysisType;
};

Q_DECLARE_METATYPE(PatientTileKeys)
Q_DECLARE_METATYPE(AnalysisTileKeys)
