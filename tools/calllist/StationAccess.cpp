/*
 * Manages a database role for the stations and the users that hold it, working on the system
 * tables directly. Existence checks go through found, which runs a count query with one bound
 * name. grantToStations grants rights on whichever of LISTE_TIRVO, TIRVO_APPELS and TIRVO_SALLES
 * exist, to the role and to each user already in it, so it can be rerun after a table is added.
 * createStationUser creates or updates a user, makes sure the role exists, adds the user to it and
 * reapplies the grants.
 */
#include "StationAccess.h"

#include "store/Connection.h"
#include "store/Query.h"

#include <QRegularExpression>
#include <QStringList>

namespace stationAccess {

namespace {

// count(*) returns exactly one row, so FOUND is 0 rather than missing when nothing matches.
bool found(store::Connection& connection, const QString& sql, const QString& name) {
    store::Query query(connection, {sql});
    query.bindText(0, name);
    query.open();
    query.first();
    return query.fieldInteger("FOUND") > 0;
}

bool tableExists(store::Connection& connection, const QString& table) {
    return found(connection,
                 QStringLiteral("select count(*) as FOUND from RDB$RELATIONS where "
                                "RDB$RELATION_NAME = :NAME"),
                 table);
}

bool columnExists(store::Connection& connection, const QString& column) {
    return found(connection,
                 QStringLiteral("select count(*) as FOUND from RDB$RELATION_FIELDS where "
                                "RDB$RELATION_NAME = 'TIRVO_APPELS' and RDB$FIELD_NAME = :NAME"),
                 column);
}

bool roleExists(store::Connection& connection) {
    return found(
        connection,
        QStringLiteral("select count(*) as FOUND from RDB$ROLES where RDB$ROLE_NAME = :NAME"),
        QString::fromLatin1(roleName));
}

// The users granted the role (user type 8), as stored.
QStringList members(store::Connection& connection) {
    store::Query query(connection,
                       {QStringLiteral("select RDB$USER as MEMBER from RDB$USER_PRIVILEGES"),
                        QStringLiteral("where RDB$RELATION_NAME = :ROLE and RDB$PRIVILEGE = 'M' "
                                       "and RDB$USER_TYPE = 8")});
    query.bindText(0, QString::fromLatin1(roleName));
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.fieldText("MEMBER").trimmed();
    query.close();
    return names;
}

QString quoted(const QString& identifier) {
    // Doubling inner quotes keeps any name a single delimited identifier; for example, AB"C
    // becomes "AB""C". Delimited identifiers keep their case, which is why userName uppercases
    // first.
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

std::optional<QString> userName(const QString& given) {
    // The pattern allows a letter followed by up to 30 letters, digits or underscores, so 31
    // characters at most. Matching runs on the uppercased name, and SYSDBA is refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    const QString name = given.toUpper();
    if (!plain.match(name).hasMatch() || name == QLatin1String("SYSDBA"))
        return std::nullopt;
    return name;
}

void createRole(store::Connection& connection) {
    if (!roleExists(connection))
        connection.executeImmediate(QStringLiteral("create role %1").arg(QLatin1String(roleName)));
}

void grantToStations(store::Connection& connection) {
    if (!roleExists(connection))
        return;
    // The role heads the list, followed by each current member, and all of them get the same
    // grants.
    QStringList grantees{QStringLiteral("role ") + QLatin1String(roleName)};
    for (const QString& member : members(connection))
        grantees << QStringLiteral("user ") + quoted(member);
    QStringList grants;
    // Grants are gathered only for tables that exist, so a base without the calls table still gets
    // its LISTE_TIRVO rights.
    if (tableExists(connection, QStringLiteral("LISTE_TIRVO")))
        grants << QStringLiteral("grant select, update (VALIDE) on LISTE_TIRVO to %1");
    // Its identity column needs no grant on its generator.
    if (tableExists(connection, QStringLiteral("TIRVO_APPELS"))) {
        grants << QStringLiteral("grant select, insert on TIRVO_APPELS to %1");
        // The waiting room's answer, written by the room (which connects as a station) and given
        // up by a desk that waited too long; nothing else of a written call can change.
        if (columnExists(connection, QStringLiteral("ETAT_SALLE")))
            grants << QStringLiteral("grant update (ETAT_SALLE, MOTIF_SALLE, MOMENT_SALLE, "
                                     "NOM_SALLE, AVANT) on TIRVO_APPELS to %1");
    }
    // The rooms' sign of life: each room keeps its own row.
    if (tableExists(connection, QStringLiteral("TIRVO_SALLES")))
        grants << QStringLiteral("grant select, insert, update, delete on TIRVO_SALLES to %1");
    for (const QString& grantee : grantees)
        for (const QString& grant : grants)
            connection.executeImmediate(grant.arg(grantee));
}

void createStationUser(store::Connection& connection, const QString& name,
                       const QString& password) {
    // The password is written as a string literal with single quotes doubled, so it's becomes
    // 'it''s'.
    const QString literal = u'\'' + QString(password).replace(u'\'', QStringLiteral("''")) + u'\'';
    // create or alter sets the password of an existing user instead of failing on it.
    connection.executeImmediate(
        QStringLiteral("create or alter user %1 password %2").arg(quoted(name), literal));
    createRole(connection);
    connection.executeImmediate(
        QStringLiteral("grant %1 to user %2").arg(QLatin1String(roleName), quoted(name)));
    // Reapplying the grants gives the role and all its members, the new user included, rights on
    // the tables present now.
    grantToStations(connection);
}

} // namespace stationAccess
