#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// The day's messages of the status bar with the time each was shown, oldest first: what the
// receptionist may have missed. A new day starts an empty list; the oldest go beyond a cap.
class MessageLog {
public:
    static constexpr int capacity = 100;

    struct Entry {
        QDateTime at;
        QString text;
    };

    // An empty text, or the same text as the last entry again, adds nothing.
    void add(const QDateTime& at, const QString& text);
    const std::vector<Entry>& entries() const { return kept; }

private:
    std::vector<Entry> kept;
};
