#pragma once

#include <QString>
#include <optional>

namespace store {

// SYSDBA's password for a lab that does not keep the well-known default: the first line of
// "sysdba.password" in the user's configuration folder ($XDG_CONFIG_HOME/appel/, else
// ~/.config/appel/).
QString passwordFilePath();

// The password in that file; nothing when there is no file or its first line is empty. A file
// that other users may read or write, or that another user owns, is refused with a DbError whose
// message says how to fix it.
std::optional<QString> readPasswordFile(const QString& path = passwordFilePath());

} // namespace store
