#pragma once

#include <QString>

namespace Firebird {
class IAttachment;
class IMaster;
class ThrowStatusWrapper;
} // namespace Firebird

// Attaches to a database through the bare client library, as SYSDBA with ISC_PASSWORD (or the
// default password) and UTF8 texts: the benchmarks' floors run beside our store layer.
Firebird::IAttachment* attachBare(Firebird::IMaster* master, Firebird::ThrowStatusWrapper* status,
                                  const QString& database);
