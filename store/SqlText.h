#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Reading SQL text the way the engine does where it matters to us: quoted literals and
// identifiers and comments are not code, so a ';' or a ':NAME' inside them means nothing.
namespace store::sql {

struct Piece {
    enum class Kind { Code, Quoted, Comment };
    Kind kind = Kind::Code;
    qsizetype begin = 0;
    qsizetype length = 0;
};

// The text cut into consecutive pieces: quotes ('…' and "…") and comments ("--" to the end of the
// line, "/* … */") are pieces of their own; an unclosed one runs to the end.
std::vector<Piece> scan(const QString& text);

// The statements of a script, split at ';' in code; comments are dropped, empty pieces skipped.
QStringList splitScript(const QString& script);

// ":NAME" in code becomes "?"; the names are appended to names in order.
QString toPositional(const QString& text, QStringList* names);

} // namespace store::sql
