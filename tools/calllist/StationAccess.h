#pragma once

#include <QString>
#include <optional>

namespace store {
class Connection;
}

// What a station may do in the lab's database, for a Firebird user of its own instead of SYSDBA:
// read the call list and set its served mark, read and add to the calls table, write a waiting
// room's answer in it and the rooms' sign of life (the waiting-room screen connects as a station).
// Events need no grant. The role APPEL_POSTE holds these grants and records which users are
// stations; every grant is also given to each of its members, so that a station need not name the
// role when it connects (Firebird 3 has no default role).
namespace stationAccess {

inline constexpr const char* roleName = "APPEL_POSTE";

// The name as Firebird keeps it (upper case), or nothing when it is not a plain name: a letter,
// then letters, digits or '_', at most 31 in all. SYSDBA is refused: it already has every right.
std::optional<QString> userName(const QString& given);

// Creates the role when the database has none.
void createRole(store::Connection& connection);

// Grants what a station uses of LISTE_TIRVO and of the calls table, for those that exist, to the
// role and to each of its members. Does nothing without the role. Granting again is harmless.
void grantToStations(store::Connection& connection);

// Creates the user (or gives an existing one this password), makes it a member of the role and
// grants. The connection must be SYSDBA's (or an administrator's).
void createStationUser(store::Connection& connection, const QString& name, const QString& password);

} // namespace stationAccess
