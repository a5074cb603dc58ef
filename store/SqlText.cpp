/*
 * Cuts SQL text into code, quoted and comment pieces, so that splitting a script at ';' and
 * turning ':NAME' into '?' act only on code. scan() walks the text once, emitting the code before
 * each quote or comment and then the quote or comment as a piece of its own; together the pieces
 * cover the whole text. splitScript() and toPositional() each rebuild text from those pieces.
 */
#include "store/SqlText.h"

namespace store::sql {

namespace {

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where the quote or comment starting at `begin` ends (one past its last character).
qsizetype endOfSpecial(const QString& text, qsizetype begin) {
    const QChar c = text.at(begin);
    if (c == u'\'' || c == u'"') {
        // A quote ends at the next quote of the same kind, so a doubled quote splits into two
        // quoted pieces: 'it''s' gives 'it' and 's', and the text they cover is unchanged.
        const qsizetype close = text.indexOf(c, begin + 1);
        return close < 0 ? text.size() : close + 1;
    }
    if (c == u'-') {
        // A line comment stops before its newline, which stays in the code that follows.
        const qsizetype lineEnd = text.indexOf(u'\n', begin);
        return lineEnd < 0 ? text.size() : lineEnd;
    }
    const qsizetype close = text.indexOf(QStringLiteral("*/"), begin + 2);
    return close < 0 ? text.size() : close + 2;
}

bool startsSpecial(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == u'\'' || c == u'"')
        return true;
    // A lone '-' or '/' at the end of the text is code.
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    return (c == u'-' && next == u'-') || (c == u'/' && next == u'*');
}

} // namespace

std::vector<Piece> scan(const QString& text) {
    std::vector<Piece> pieces;
    qsizetype codeBegin = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!startsSpecial(text, i)) {
            ++i;
            continue;
        }
        if (i > codeBegin)
            pieces.push_back({Piece::Kind::Code, codeBegin, i - codeBegin});
        const qsizetype end = endOfSpecial(text, i);
        const bool quoted = text.at(i) == u'\'' || text.at(i) == u'"';
        pieces.push_back({quoted ? Piece::Kind::Quoted : Piece::Kind::Comment, i, end - i});
        i = codeBegin = end;
    }
    if (text.size() > codeBegin)
        pieces.push_back({Piece::Kind::Code, codeBegin, text.size() - codeBegin});
    return pieces;
}

QStringList splitScript(const QString& script) {
    QStringList statements;
    QString current;
    // Blank statements are dropped, so ";;" or a final ';' adds nothing.
    const auto finish = [&] {
        if (!current.trimmed().isEmpty())
            statements.append(current.trimmed());
        current.clear();
    };
    for (const Piece& piece : scan(script)) {
        const QString text = script.mid(piece.begin, piece.length);
        if (piece.kind == Piece::Kind::Comment)
            continue;
        if (piece.kind == Piece::Kind::Quoted) {
            current.append(text);
            continue;
        }
        // n semicolons give n + 1 parts, and each part after the first closes the statement before
        // it: "a;b" finishes "a" and leaves "b" in progress.
        const QStringList parts = text.split(u';');
        for (qsizetype k = 0; k < parts.size(); ++k) {
            if (k > 0)
                finish();
            current.append(parts.at(k));
        }
    }
    finish();
    return statements;
}

QString toPositional(const QString& text, QStringList* names) {
    QString result;
    // The result is never longer than the text, since ":NAME" shrinks to "?".
    result.reserve(text.size());
    for (const Piece& piece : scan(text)) {
        const qsizetype end = piece.begin + piece.length;
        for (qsizetype i = piece.begin; i < end; ++i) {
            const QChar c = text.at(i);
            // Only a ':' in code whose next character in the same piece can start an identifier
            // opens a name: "= :ID_1" becomes "= ?" with the name "ID_1", while "::" and ": X" are
            // kept as they are.
            if (piece.kind != Piece::Kind::Code || c != u':' || i + 1 >= end ||
                !isIdentifierStart(text.at(i + 1))) {
                result.append(c);
                continue;
            }
            qsizetype nameEnd = i + 1;
            while (nameEnd < end && isIdentifierPart(text.at(nameEnd)))
                ++nameEnd;
            if (names)
                names->append(text.mid(i + 1, nameEnd - i - 1));
            result.append(u'?');
            // Moves to the name's last character; the loop's increment then resumes just after it,
            // and a name that appears twice is appended twice.
            i = nameEnd - 1;
        }
    }
    return result;
}

} // namespace store::sql
