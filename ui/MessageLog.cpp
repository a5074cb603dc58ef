#include "ui/MessageLog.h"

void MessageLog::add(const QDateTime& at, const QString& text) {
    if (text.isEmpty())
        return;
    if (!kept.empty() && kept.back().at.date() != at.date())
        kept.clear();
    // A failure met again at each retry (offline, every few seconds) is listed once.
    if (!kept.empty() && kept.back().text == text)
        return;
    if (kept.size() >= size_t(capacity))
        kept.erase(kept.begin());
    kept.push_back({at, text});
}
