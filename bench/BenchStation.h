#pragma once

#include "DemoVisits.h"

#include <QDate>
#include <QList>
#include <QString>

class MainWindow;
namespace store {
class Connection;
}
class PublicDisplay;

// What the benchmarks that drive a real station window share.

// A station file in a folder: the station's name, its title, and the database.
void writeStationFile(const QString& folder, const QString& database,
                      const QString& name = QStringLiteral("banc"),
                      const QString& title = QStringLiteral("Banc d'essai"));

// A waiting analysis of a visit of `day`, as the feeder writes one.
CallListRow waitingRow(const QString& visitCode, int ticket, const QString& type, QDate day);

// The waiting analyses of one visit of `day` of `waitingVisit`: the same five types for each.
constexpr int analysesPerWaitingVisit = 5;
// The code of the visit of that number on `day`: "dd/MM/yyyy" then the number on three digits.
QString visitCodeOf(int number, QDate day);
// That visit with its analyses; the number is the ticket too.
QList<CallListRow> waitingVisit(int number, QDate day);
// Makes the call-list table (with the indexes a laboratory's table has) in a new database and
// writes `visits` waiting visits of `day`.
void createWaitingDay(store::Connection& connection, int visits, QDate day);

// Attaches the display, shows the window and runs its start, as its start timer would.
void startStation(MainWindow& window, PublicDisplay& display);

// Clicks the patient tile at that position, then its first analysis tile with the mouse; false
// when the board has no such patient or analysis.
bool callAnalysisOf(MainWindow& window, int patient);
