#pragma once

#include "board/TileBoard.h"

#include <QObject>
#include <QRect>
#include <optional>
#include <vector>

class TileControl;

// While an automatic rebuild runs, mouse and keyboard input is dropped as during a call, except
// a click on one of the analysis tiles shown when the rebuild began: it is kept by the analysis's
// keys (the rebuild replaces the tile), so that the board takes it when it is complete.
class HeldAnalysisClick : public QObject {
public:
    struct Click {
        AnalysisTileKeys keys;
        QString ticket;
        QString analysis;
    };

    explicit HeldAnalysisClick(TileControl* analysisTiles);
    ~HeldAnalysisClick() override;

    // The first analysis clicked meanwhile; none when none was.
    const std::optional<Click>& click() const { return held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QRect rect;
        Click click;
    };
    // The shown tile under a mouse event, by its position on the screen; none elsewhere.
    const Shown* tileUnder(const QEvent* event) const;

    TileControl* area;
    std::vector<Shown> shown;
    const Shown* pressed = nullptr;
    std::optional<Click> held;
};
