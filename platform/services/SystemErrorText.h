#pragma once

#include <QString>

// A system error number (errno) in French words: the C library speaks the machine's language,
// which on a lab's station is often none but English.
QString systemErrorText(int errorNumber);
