#pragma once

#include <QString>

namespace store {
class Connection;
}

// The commands that add and remove the optional calls table of the statistics:
//   create-calls <base>   drop-calls <base>
bool isCallsCommand(const QString& command);
// Opens the database and runs the command; returns the program's exit code.
int runCallsCommand(const QString& command, store::Connection& connection);
// Creates the calls table and its index on an open connection.
void createCallsTable(store::Connection& connection);
