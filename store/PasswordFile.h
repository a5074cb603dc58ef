#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace store {

// The database password for a lab that does not keep the well-known default: the first line of
// "database.password", else of "sysdba.password" (its older name, read still), in the user's
// configuration folder ($XDG_CONFIG_HOME/appel/, else ~/.config/appel/). In that order.
QStringList passwordFilePaths();

// The password in that file; nothing when there is no file or its first line is empty. A file
// that other users may read or write, or that another user owns, is refused with a DbError whose
// message says how to fix it.
std::optional<QString> readPasswordFile(const QString& path);
// The password of the first of passwordFilePaths() that gives one.
std::optional<QString> readPasswordFiles();

} // namespace store
