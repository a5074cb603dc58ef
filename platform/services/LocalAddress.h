#pragma once

#include <QString>

// The station's IPv4 address for the status bar: the last IPv4 address the host-name lookup
// returns, or empty text when there is no host name or no address. Never fails.
QString localIPv4Address();
