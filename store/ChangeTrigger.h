#pragma once

#include <QString>

namespace store {

class Connection;

// A trigger that has a table announce its changes by posting an event. The station never installs
// one itself; the lab's administrator does, with the call-list tool.
struct ChangeTrigger {
    const char* name;
    const char* table;
    // The statements that post: "insert", "insert or update or delete"…
    const char* when;
    const char* eventName;

    QString installText() const;
    void install(Connection& connection) const;
    // Drops it when it is there.
    void remove(Connection& connection) const;
    // True when the trigger is there and active.
    bool installed(Connection& connection) const;
};

// After every insert, update or delete on LISTE_TIRVO: the event the stations listen for.
inline constexpr ChangeTrigger callListTrigger{"LISTE_TIRVO_CHANGES", "LISTE_TIRVO",
                                               "insert or update or delete", "LISTE_TIRVO_CHANGED"};
// After every row a station writes in TIRVO_APPELS: the event the waiting-room screen listens
// for. Made with the table; dropping the table drops it.
inline constexpr ChangeTrigger callsTableTrigger{"TIRVO_APPELS_CHANGES", "TIRVO_APPELS", "insert",
                                                 "TIRVO_APPELS_CHANGED"};

} // namespace store
