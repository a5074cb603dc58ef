/*
 * Reads a new password from standard input, hiding it when the input is a terminal. On a terminal,
 * readNewPassword asks twice through askQuietly, which turns echo off with an EchoOff guard around
 * readLine. Otherwise it takes a single line without prompting. Prompts go to stderr.
 */
#include "PasswordInput.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// A password is one short line; more is not one.
constexpr int maxBytes = 1024;

std::string readLine(std::FILE* input) {
    std::string line;
    // Reading stops at a newline or at the end of input, so a last line without a newline still
    // counts. Trying to add a 1025th byte throws.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
        if (line.size() >= size_t(maxBytes))
            throw std::runtime_error("mot de passe trop long");
        line.push_back(char(c));
    }
    // Drops the carriage return left by CRLF line endings.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Echo stays off for as long as the object lives, and comes back however the reading ends.
class EchoOff {
public:
    EchoOff() {
        // When stdin is not a terminal, tcgetattr fails and nothing changes. active then stays
        // false, so the destructor restores nothing.
        if (tcgetattr(STDIN_FILENO, &saved) != 0)
            return;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH discards anything typed before echo went off.
        active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved{};
    bool active = false;
};

std::string askQuietly(const QString& prompt) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::string line;
    {
        const EchoOff quiet;
        line = readLine(stdin);
    }
    // The user's Enter was not echoed, so a newline is written to keep the next output on its own
    // line.
    std::fputs("\n", stderr);
    return line;
}

} // namespace

QString readNewPassword(const QString& userName) {
    std::string password;
    if (isatty(STDIN_FILENO)) {
        password = askQuietly(QStringLiteral("Mot de passe de %1 : ").arg(userName));
        if (askQuietly(QStringLiteral("Le même, une seconde fois : ")) != password)
            throw std::runtime_error("les deux mots de passe diffèrent");
    } else {
        password = readLine(stdin);
    }
    if (password.empty())
        throw std::runtime_error("mot de passe vide");
    return QString::fromStdString(password);
}
