/*
 * Runs chromium headless with a throwaway profile and drives one page over the DevTools WebSocket.
 * start() launches the process, reads the port the browser writes into its profile, asks its HTTP
 * endpoint for the page's socket address and connects. All later traffic goes through command(),
 * which numbers each request and waits for the reply with that id. The socket handler splits
 * incoming messages: replies go into an object keyed by id, and everything else goes onto the
 * event list that open() and events() search. Waits use QTest::qWaitFor, so the event loop keeps
 * running while the test blocks.
 */
#include "HeadlessBrowser.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

QString HeadlessBrowser::executable() {
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

bool HeadlessBrowser::start(const QStringList& options) {
    // With port 0 the browser picks a free port, which is why the port is read back from the
    // profile below; the QTemporaryDir gives each object an empty profile.
    QStringList arguments{QStringLiteral("--headless=new"),
                          QStringLiteral("--remote-debugging-port=0"),
                          QStringLiteral("--user-data-dir=") + profile.path(),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--disable-dev-shm-usage")};
    // The sandbox needs a user of its own; the tests may run as root.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << options << QStringLiteral("about:blank");
    // Its complaints about the missing system bus and the like say nothing about the page.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(executable(), arguments);
    if (!process.waitForStarted(10000)) {
        failure = QStringLiteral("chromium did not start: ") + process.errorString();
        return false;
    }
    // The browser writes its DevTools port in the profile when it listens.
    QFile portFile(profile.filePath(QStringLiteral("DevToolsActivePort")));
    // The file may exist before its content is written, hence the size check as well as the
    // existence one.
    if (!QTest::qWaitFor([&] { return portFile.exists() && portFile.size() > 0; }, 30000)) {
        failure = QStringLiteral("chromium wrote no DevToolsActivePort");
        return false;
    }
    (void)QTest::qWaitFor([&] { return false; }, 100);
    if (!portFile.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("DevToolsActivePort unreadable");
        return false;
    }
    const int port = QString::fromLatin1(portFile.readLine()).trimmed().toInt();
    // The page's own DevTools address, from the browser's list of targets.
    QNetworkAccessManager network;
    QString pageAddress;
    (void)QTest::qWaitFor(
        [&] {
            // Each try sends a new /json/list request and waits up to 5 s for it; the outer wait
            // repeats this for up to 15 s until a target of type page is listed.
            QNetworkReply* reply = network.get(
                QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
            (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
            // When several page targets are listed, the last one wins; an unfinished or unparsable
            // reply gives an empty array and so no address.
            for (const QJsonValue& target : QJsonDocument::fromJson(reply->readAll()).array())
                if (target[QStringLiteral("type")].toString() == QLatin1String("page"))
                    pageAddress = target[QStringLiteral("webSocketDebuggerUrl")].toString();
            reply->deleteLater();
            return !pageAddress.isEmpty();
        },
        15000);
    if (pageAddress.isEmpty()) {
        failure = QStringLiteral("chromium shows no page");
        return false;
    }
    // Replies are keyed by their id as a string, because QJsonObject keys are strings; messages
    // without an id are protocol events.
    QObject::connect(&page, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.contains(QStringLiteral("id")))
            replies.insert(QString::number(message[QStringLiteral("id")].toInt()), message);
        else
            received << message;
    });
    page.open(QUrl(pageAddress));
    if (!QTest::qWaitFor([this] { return page.state() == QAbstractSocket::ConnectedState; },
                         10000)) {
        failure = QStringLiteral("DevTools link not made: ") + page.errorString();
        return false;
    }
    // Enabling both domains makes the browser send page and runtime events, among them the
    // Page.loadEventFired that open() waits for.
    command(QStringLiteral("Page.enable"));
    command(QStringLiteral("Runtime.enable"));
    return true;
}

HeadlessBrowser::~HeadlessBrowser() {
    if (process.state() == QProcess::NotRunning)
        return;
    // Closed through DevTools the browser ends its helpers itself; a signal is the fallback.
    if (page.state() == QAbstractSocket::ConnectedState)
        command(QStringLiteral("Browser.close"), {}, 3000);
    // Escalation: up to 10 s for a clean exit, then SIGTERM and 5 s more, then SIGKILL.
    if (!process.waitForFinished(10000)) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

QJsonObject HeadlessBrowser::command(const QString& method, const QJsonObject& params,
                                     int timeoutMs) {
    // Ids start at 1 and grow with every command, so a late reply to a timed-out command stays
    // under its own key and is never taken for a later one.
    const int id = nextId++;
    const QString key = QString::number(id);
    page.sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                    {QStringLiteral("method"), method},
                                                    {QStringLiteral("params"), params}})
                              .toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([&] { return replies.contains(key); }, timeoutMs)) {
        failure = method + QStringLiteral(": no answer");
        return {};
    }
    const QJsonObject reply = replies.take(key).toObject();
    // An error reply sets failure, replacing any earlier reason, and still returns whatever result
    // field the reply has.
    if (reply.contains(QStringLiteral("error")))
        failure = method + QStringLiteral(": ") +
                  QString::fromUtf8(QJsonDocument(reply[QStringLiteral("error")].toObject())
                                        .toJson(QJsonDocument::Compact));
    return reply[QStringLiteral("result")].toObject();
}

QJsonValue HeadlessBrowser::evaluate(const QString& expression) {
    const QJsonObject result =
        command(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), expression},
                                                     {QStringLiteral("returnByValue"), true},
                                                     {QStringLiteral("awaitPromise"), true}});
    // returnByValue makes the protocol serialise the value into result.value; a failed command
    // gives an undefined value.
    return result[QStringLiteral("result")][QStringLiteral("value")];
}

bool HeadlessBrowser::open(const QString& url) {
    // Old events are dropped first, so that a load event from an earlier page cannot end the wait
    // at once.
    clearEvents();
    command(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
    return QTest::qWaitFor(
        [this] { return !events(QStringLiteral("Page.loadEventFired")).isEmpty(); }, 15000);
}

QList<QJsonObject> HeadlessBrowser::events(const QString& method) const {
    QList<QJsonObject> list;
    for (const QJsonObject& event : received)
        if (event[QStringLiteral("method")].toString() == method)
            list << event;
    return list;
}
