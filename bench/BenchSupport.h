#pragma once

#include <vector>

// What the benchmark programs share.

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// This process's resident memory, from /proc/self/status.
double residentMegabytes();

// Widgets are drawn off screen when there is no screen to draw on.
void useOffscreenWithoutScreen();
