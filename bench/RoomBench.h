#pragma once

#include <QString>
#include <vector>

namespace store {
class Connection;
}

// What the waiting-room benchmarks share.

// The value 90 % of the values are at or below; 0 for none.
double percentile90(std::vector<double> values);

// A new database on the loopback server with the call list and the calls table.
QString newDatabase();

// One call written to the calls table by desk "Accueil 1", committed when it returns.
void insertCall(store::Connection& writer, int ticket);
