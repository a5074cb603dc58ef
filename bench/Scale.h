#pragma once

#include <QString>

// The scale benchmark: one station process, and the driver that starts ten of them with the
// feeder on the loopback server.

// Seconds a station keeps following the list after its last call, so that every other station's
// last call and the feeder's last visit reach its board before it prints it.
constexpr int scaleSettleSeconds = 10;

// Calls for `seconds`, then prints its figures and its final board on standard output:
//     figures <station> <calls> <lost claims> <latency samples> <median ms> <p90 ms>
//     board <station> <visit count> <visit code>...
// Returns 1 when the station did not start.
int runScaleStation(int station, const QString& database, int seconds);

// Returns 0 when every board matched and no analysis was called twice, 1 otherwise, 2 when no
// server answers.
int runScaleDriver(const QString& program, int seconds);
