#pragma once

#include <QString>

// A new user's password, never taken from the command line (where any user of the machine could
// read it): asked twice on the terminal without echo, or the first line of standard input when
// it is not a terminal (a script's pipe). Throws std::runtime_error with a French message when it
// is empty, the two entries differ or the input ends first.
QString readNewPassword(const QString& userName);
