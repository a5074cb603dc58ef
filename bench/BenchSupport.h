#pragma once

#include <vector>

// What the benchmark programs share.

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// This process's resident memory, from /proc/self/status.
double residentMegabytes();
// The highest resident memory of this process since its start or the last resetPeakMemory(): the
// kernel's high-water mark, which sees a peak between two samples too.
double peakResidentMegabytes();
void resetPeakMemory();

// User plus system time of a process (all its threads), in seconds, from /proc/PID/stat as top
// reads it; 0 once it is gone.
double cpuSecondsOf(long long pid);

// Widgets are drawn off screen when there is no screen to draw on.
void useOffscreenWithoutScreen();
