#pragma once

#include <QString>

namespace store {

// A script of store/tables/ (tables, indexes, triggers), compiled in as ":/tables/<name>".
QString tableScript(const char* name);

} // namespace store
