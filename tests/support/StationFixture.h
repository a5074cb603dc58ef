#pragma once

#include "RecordingWavePlayer.h"
#include "TestDatabase.h"
#include "WidgetParts.h"
#include "board/CallWorkflow.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <QWidget>
#include <memory>

class Tile;
class TileControl;

// The tickets of the patient tiles, in board order.
QStringList tickets(const TileControl& patients);
// The analysis types of the visible analysis group.
QStringList shownAnalyses(const TileControl& analyses);
// Clicks a tile where the receptionist would.
void clickTile(TileControl& area, Tile* tile);
// Clicks a visible analysis tile by its analysis type; false when none is shown.
bool clickAnalysis(TileControl& analyses, const QString& type);

// What a test station takes from its surroundings: its folder, a fixed today, no splash pause.
StationEnvironment environmentIn(const QString& folder, QDate today = QDate(2026, 3, 2));

// Routes the exceptions that escape event handlers to a main window, as the program does, for
// as long as it lives.
class ExceptionRoute {
public:
    explicit ExceptionRoute(MainWindow& window);
    ~ExceptionRoute();
};

// A station as the program starts it: main window and public display on a fixture database,
// brought to Ready, with a recording player and an information box that the test answers.
class StationFixture {
public:
    // `reachedAs`: the database as the station file names it; empty: as the database says.
    explicit StationFixture(const TestDatabase& db, QDate today = QDate(2026, 3, 2),
                            const QString& reachedAs = QString());
    ~StationFixture();

    // The receptionist's actions.
    void clickPatient(int position);
    bool clickAnalysis(const QString& type);
    void openDisplay();
    void recall();
    void validatePatient();
    void refresh();

    // What the receptionist sees.
    QStringList tickets() const;
    QStringList shownAnalyses() const;
    int selectedPatient() const;
    QString message() const;
    TileControl& patientTiles() const;
    TileControl& analysisTiles() const;
    const CallState& callState() const;

    // The served mark of the rows of a visit and analysis type.
    QString mark(const QString& visit, const QString& type) const;

    RecordingWavePlayer player;
    QStringList boxes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PublicDisplay> display;

private:
    QString databaseLocation;
    std::unique_ptr<ExceptionRoute> route;
};
