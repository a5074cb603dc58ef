#pragma once

#include "store/DbText.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The keys a tile carries for the statements run from it, as the bytes the database sent.
struct PatientTileKeys {
    store::DbText visit;
    int analysisGroup = -1; // position of its group in the analysis area, -1 for none
};

struct AnalysisTileKeys {
    store::DbText visit;
    store::DbText analysisType;
};

// A click on a tile kept by its keys while the board is rebuilt (the rebuild replaces the tile),
// with what the receptionist is told when it cannot be taken.
struct PatientClick {
    QByteArray visit;
    QString ticket;
};

struct AnalysisClick {
    AnalysisTileKeys keys;
    QString ticket;
    QString analysis;
};

Q_DECLARE_METATYPE(PatientTileKeys)
Q_DECLARE_METATYPE(AnalysisTileKeys)
