#pragma once

#include "board/TileKeys.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <optional>
#include <vector>

class TileControl;

// While an automatic rebuild runs, the receptionist still sees the board of before (nothing is
// drawn until the new one is complete), but that board is being replaced: input is dropped as
// during a call, except clicks on the tiles shown when the rebuild began. They are kept by their
// keys (the rebuild replaces the tiles), so that the board takes them when it is complete.
class HeldClicks : public QObject {
public:
    HeldClicks(TileControl* patientTiles, TileControl* analysisTiles);
    ~HeldClicks() override;

    // The first analysis clicked before any patient was; none when none was.
    const std::optional<AnalysisClick>& analysisClick() const { return analysis; }
    // The last patient clicked; none when none was.
    const std::optional<PatientClick>& patientClick() const { return patient; }
    // An analysis clicked after a patient: the column still showed the analyses of the patient
    // before, so it is not taken.
    const std::optional<AnalysisClick>& analysisAfterPatient() const { return lateAnalysis; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QRect rect;
        // One of the two, by the area the tile is in.
        std::optional<PatientClick> patient;
        std::optional<AnalysisClick> analysis;
    };
    // The shown tile under a mouse event, by its position on the screen; none elsewhere.
    const Shown* tileUnder(const QEvent* event) const;
    void take(const Shown& clicked);

    TileControl* patientArea;
    TileControl* analysisArea;
    std::vector<Shown> shownPatients;
    std::vector<Shown> shownAnalyses;
    const Shown* pressed = nullptr;
    std::optional<AnalysisClick> analysis;
    std::optional<PatientClick> patient;
    std::optional<AnalysisClick> lateAnalysis;
};
