/*
 * Runs posted jobs on one worker thread, which owns its own connection and is started by the first
 * post. post captures the window connection's database, user and password, puts the job in the
 * single waiting slot and wakes the thread. The thread takes the job, points its connection at
 * those settings and runs it. The destructor sets stopping, wakes the thread and joins it.
 */
#include "board/BackgroundAttachment.h"

#include "store/Connection.h"

BackgroundAttachment::BackgroundAttachment(const store::Connection& windowConnection,
                                           std::function<void()> releaseMade)
    : window(windowConnection), release(std::move(releaseMade)) {}

BackgroundAttachment::~BackgroundAttachment() {
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
}

void BackgroundAttachment::post(Job job) {
    if (!worker.joinable())
        worker = std::thread([this] { work(); });
    // The window's connection is read here, on the posting thread, so the worker never touches it.
    Posted next{std::move(job), window.database(), window.user(), window.password()};
    {
        const std::lock_guard<std::mutex> guard(lock);
        waiting = std::move(next);
    }
    wake.notify_one();
}

int BackgroundAttachment::jobsStarted() const {
    const std::lock_guard<std::mutex> guard(lock);
    return started;
}

void BackgroundAttachment::open(store::Connection& connection) {
    connection.reopenIfLost();
    connection.open();
}

void BackgroundAttachment::work() {
    store::Connection connection;
    for (;;) {
        Posted next;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return stopping || waiting; });
            // Stopping is checked first, so a job still waiting at destruction never runs.
            if (stopping)
                break;
            // The slot is emptied under the lock, so a job posted while this one runs waits as the
            // next one.
            next = std::move(*std::exchange(waiting, std::nullopt));
            ++started;
        }
        // Closed and retargeted only when the database or user changed; the password is set again
        // for each job.
        if (connection.database() != next.database || connection.user() != next.user) {
            connection.close();
            connection.setDatabase(next.database);
            connection.setUser(next.user);
        }
        connection.setPassword(next.password);
        next.job(connection);
    }
    // Called while the thread's connection still exists, so what the jobs made on it is released
    // before it detaches when work() returns.
    if (release)
        release();
}
