#pragma once

#include <QStringList>

namespace store {

class Connection;

// The trigger that has the call list announce its changes: after every insert, update or delete
// on LISTE_TIRVO it posts the event the stations listen for. The station never installs it
// itself; the lab's administrator does, with the call-list tool.
namespace changeTrigger {

constexpr const char* name = "LISTE_TIRVO_CHANGES";

QString installText();
QString removeText();
void install(Connection& connection);
void remove(Connection& connection);
// True when the trigger is there and active.
bool installed(Connection& connection);

} // namespace changeTrigger

// The same for the calls table: after every row a station writes in TIRVO_APPELS it posts the
// event the waiting-room screen listens for. Made with the table; dropping the table drops it.
namespace callsTrigger {

constexpr const char* name = "TIRVO_APPELS_CHANGES";
constexpr const char* eventName = "TIRVO_APPELS_CHANGED";

QString installText();
void install(Connection& connection);
void remove(Connection& connection);
bool installed(Connection& connection);

} // namespace callsTrigger
} // namespace store
