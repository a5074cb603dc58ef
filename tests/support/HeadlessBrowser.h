#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebSocket>

// Debian's chromium, headless, driven through its DevTools protocol on one page. The browser
// and its helpers end with this object.
class HeadlessBrowser {
public:
    // Empty when the chromium package is not installed.
    static QString executable();

    // Starts the browser with these extra options and attaches to its page; false, with the
    // reason in error(), when it could not.
    bool start(const QStringList& options = {});
    ~HeadlessBrowser();
    const QString& error() const { return failure; }

    // A DevTools command; its result, or an empty object (and error()) after `timeoutMs`.
    QJsonObject command(const QString& method, const QJsonObject& params = {},
                        int timeoutMs = 10000);
    // The value of a JavaScript expression in the page (promises awaited).
    QJsonValue evaluate(const QString& expression);
    // Opens the address and waits for its load event.
    bool open(const QString& url);

    // The events received so far with that method, oldest first; and forgetting them.
    QList<QJsonObject> events(const QString& method) const;
    void clearEvents() { received.clear(); }

private:
    QTemporaryDir profile;
    QProcess process;
    QWebSocket page;
    int nextId = 1;
    QList<QJsonObject> received;
    QJsonObject replies;
    QString failure;
};
