#pragma once

#include <QString>

// The loopback Firebird server of the tests and benchmarks. scripts/test.sh starts it on the port
// in FIREBIRD_TEST_PORT (3050 when unset), so that a second server can run beside it.
unsigned short testServerPort();

// Where database files on that server live: a folder its own user can write.
QString testServerFolder();

// A database file's location on that server, or through another loopback port (a forwarder in
// front of it).
QString onTestServer(const QString& file);
QString onTestServer(const QString& file, unsigned short port);
