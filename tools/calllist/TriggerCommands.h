#pragma once

#include <QString>
#include <optional>

namespace store {
class Connection;
}

// The change trigger on a lab's database: "trigger-install" puts it in, "trigger-remove" takes
// it out. The stations then hear every change of the call list at once; without it they check
// every few seconds.
bool isTriggerCommand(const QString& command);
// Runs a trigger command on the open connection; returns the program's exit code.
int runTriggerCommand(const QString& command, store::Connection& connection);
