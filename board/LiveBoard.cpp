#include "board/LiveBoard.h"

#include "board/BackgroundAttachment.h"
#include "store/ChangeCheck.h"
#include "store/ChangeEvents.h"
#include "store/ChangeTrigger.h"
#include "store/Connection.h"
#include "store/DbError.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <set>

LiveBoard::LiveBoard(Parts liveParts, QObject* parent)
    : QObject(parent), parts(std::move(liveParts)), health([this] { return reconnect(); }),
      events(std::make_unique<store::ChangeEvents>()) {
    checkTimer.setInterval(checkPeriodMs);
    connect(&checkTimer, &QTimer::timeout, this, &LiveBoard::check);
    deferTimer.setSingleShot(true);
    deferTimer.setInterval(deferMs);
    connect(&deferTimer, &QTimer::timeout, this, &LiveBoard::runWhenFree);
    checkAgainTimer.setSingleShot(true);
    checkAgainTimer.setInterval(deferMs);
    connect(&checkAgainTimer, &QTimer::timeout, this, &LiveBoard::check);
    connect(events.get(), &store::ChangeEvents::changed, this, &LiveBoard::requestRebuild);
    connect(events.get(), &store::ChangeEvents::channelLost, this, &LiveBoard::connectionLost);
    connect(&health, &ConnectionHealth::wentOffline, this, &LiveBoard::offline);
    connect(&health, &ConnectionHealth::wentOnline, this, &LiveBoard::online);
}

LiveBoard::~LiveBoard() = default;

int LiveBoard::follow(Follower follower) {
    followers.emplace(nextId, std::move(follower));
    return nextId++;
}

void LiveBoard::unfollow(int id) {
    followers.erase(id);
}

void LiveBoard::start() {
    started = true;
    if (parts.indicator)
        parts.indicator(true);
    listen();
}

void LiveBoard::listen() {
    events->stop();
    listening = false;
    checkTimer.stop();
    checkAgainTimer.stop();
    try {
        if (store::callListTrigger.installed(*parts.connection)) {
            events->listen(*parts.connection);
            listening = true;
            checkTimer.setInterval(pingPeriodMs);
            checkTimer.start();
            return;
        }
    } catch (const store::DbError&) {
        // No trigger to be heard, or a server whose events cannot reach us: check instead.
        if (!parts.connection->isOpen()) {
            connectionLost();
            return;
        }
    }
    if (!checkAttachment)
        checkAttachment =
            std::make_unique<BackgroundAttachment>(*parts.connection, [this] { checker.reset(); });
    checkTimer.setInterval(checkPeriodMs);
    checkTimer.start();
    lastFingerprint.reset();
    // The reference is read here, once, on the window's own link: read later on the check's
    // attachment, it could already hold a change made since the board was read, and that change
    // would never show.
    try {
        store::ChangeCheck reference(*parts.connection);
        QByteArray all;
        for (const QDate date : followedDates())
            all += reference.fingerprint(date);
        lastFingerprint = all;
    } catch (const store::DbError&) {
        if (!parts.connection->isOpen()) {
            connectionLost();
            return;
        }
        // The check's attachment reads the reference instead.
        askFingerprint();
    }
}

std::set<QDate> LiveBoard::followedDates() const {
    // The dates of every board that follows; most often one.
    std::set<QDate> dates;
    for (const auto& [id, follower] : followers)
        if (const QDate date = follower.date(); date.isValid())
            dates.insert(date);
    return dates;
}

void LiveBoard::askFingerprint() {
    const quint64 request = ++lastCheck;
    checkAttachment->post([this, request, dates = followedDates()](store::Connection& connection) {
        QByteArray all;
        QString error;
        try {
            if (!checker)
                checker = std::make_unique<store::ChangeCheck>(connection);
            BackgroundAttachment::open(connection);
            for (const QDate date : dates)
                all += checker->fingerprint(date);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        const bool linkLost = !error.isEmpty() && !connection.isOpen();
        QMetaObject::invokeMethod(
            this, [=, this] { fingerprintRead(request, all, error, linkLost); },
            Qt::QueuedConnection);
    });
}

void LiveBoard::fingerprintRead(quint64 request, const QByteArray& now, const QString& error,
                                bool linkLost) {
    // An answer overtaken by a newer question, or one that comes after the link went or the
    // trigger was found.
    if (request != lastCheck || listening || !health.isOnline())
        return;
    if (!error.isEmpty()) {
        // The attachment reconnected once already: the window's link is most likely gone too,
        // and the station's own recovery takes it from here.
        if (linkLost) {
            if (parts.connection->isOpen())
                parts.connection->markLost();
            connectionLost();
        }
        return;
    }
    if (!lastFingerprint) {
        lastFingerprint = now;
    } else if (now != *lastFingerprint) {
        lastFingerprint = now;
        requestRebuild();
    }
}

int LiveBoard::checksRun() const {
    return checkAttachment ? checkAttachment->jobsStarted() : 0;
}

void LiveBoard::check() {
    if (!health.isOnline())
        return;
    try {
        if (listening) {
            store::ChangeCheck::ping(*parts.connection);
            return;
        }
        // A board being built (its reader reads the same rows) or a call in progress: the check
        // waits until the boards are free; a change meanwhile is seen then.
        if (anyBusy()) {
            checkAgainTimer.start();
            return;
        }
        // The window's own link is what the station needs: a round trip without a statement.
        store::ChangeCheck::ping(*parts.connection);
        askFingerprint();
    } catch (const store::DbError&) {
        if (!parts.connection->isOpen())
            connectionLost();
    }
}

void LiveBoard::requestRebuild() {
    pending = true;
    if (!running)
        runWhenFree();
}

bool LiveBoard::anyBusy() const {
    // A button held on a board: the board must not change under the pointer.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    for (const auto& [id, follower] : followers)
        if (follower.busy && follower.busy())
            return true;
    return false;
}

void LiveBoard::runWhenFree() {
    if (!pending || running || !health.isOnline())
        return;
    if (anyBusy()) {
        deferTimer.start();
        return;
    }
    {
        // Whatever fails in a rebuild, the next request runs again.
        running = true;
        const auto inFlight = qScopeGuard([this] { running = false; });
        try {
            // Requests made while the boards are rebuilt are run once more afterwards.
            while (pending) {
                pending = false;
                // A board may close (and unfollow) while another one is rebuilt.
                std::map<int, Follower> now = followers;
                for (const auto& [id, follower] : now)
                    if (followers.count(id))
                        follower.rebuild();
                ++rebuildCount;
            }
        } catch (const store::DbError& error) {
            if (!parts.connection->isOpen())
                connectionLost();
            else if (parts.report)
                parts.report(QString::fromUtf8(error.what()));
            return;
        }
    }
    emit rebuilt();
}

void LiveBoard::connectionLost() {
    if (!started)
        return;
    // The event channel of a link that a statement has made again since (a server restarted
    // under a call): the new link works, so register on it instead of dropping it.
    if (health.isOnline() && parts.connection->isOpen()) {
        try {
            store::ChangeCheck::ping(*parts.connection);
            listen();
            return;
        } catch (const store::DbError&) {
        }
    }
    health.lost();
}

void LiveBoard::offline(const QDateTime& since) {
    events->stop();
    listening = false;
    checkTimer.stop();
    checkAgainTimer.stop();
    deferTimer.stop();
    // The link is dropped for good; the next attempt makes a new one.
    parts.connection->close();
    if (parts.indicator)
        parts.indicator(false);
    if (parts.report)
        parts.report(QStringLiteral("Hors ligne depuis %1, nouvelle tentative…")
                         .arg(since.time().toString(QStringLiteral("HH:mm:ss"))));
}

bool LiveBoard::reconnect() {
    try {
        parts.connection->open();
        return true;
    } catch (const store::DbError& error) {
        parts.connection->close();
        if (parts.report)
            parts.report(QStringLiteral("Hors ligne depuis %1, nouvelle tentative… %2")
                             .arg(health.offlineSince().time().toString(QStringLiteral("HH:mm:ss")),
                                  QString::fromUtf8(error.what())));
        return false;
    }
}

void LiveBoard::online() {
    if (parts.indicator)
        parts.indicator(true);
    if (parts.report)
        parts.report(QString());
    listen();
    requestRebuild();
}
