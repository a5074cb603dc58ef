#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace store {
class Connection;
}

// A thread of its own with an attachment of its own to the database of a window's connection, so
// that a statement that reads much runs while the window thread goes on drawing and taking clicks.
// An attachment must not be used from two threads at once: the window's connection keeps its own
// work. One job runs at a time; a job posted meanwhile replaces the one still waiting, so at most
// one is running and one is waiting. Everything of the attachment is made, used and released on
// the thread, which is started by the first job, not for a window that never reaches its database.
class BackgroundAttachment {
public:
    // A job gets the attachment set to the database, user and password the window's connection
    // had when the job was posted; it opens it with open(), inside its own error handling.
    using Job = std::function<void(store::Connection&)>;

    // `release` runs on the thread before it detaches: what the jobs made on the attachment goes
    // first.
    explicit BackgroundAttachment(const store::Connection& window,
                                  std::function<void()> release = {});
    // Waits for the job that runs, if any, and detaches.
    ~BackgroundAttachment();
    BackgroundAttachment(const BackgroundAttachment&) = delete;
    BackgroundAttachment& operator=(const BackgroundAttachment&) = delete;

    void post(Job job);
    // Jobs started since it was made (what the tests look at).
    int jobsStarted() const;

    // Opens the attachment; a link that broke is made again here, as the window's is by its own
    // next statement.
    static void open(store::Connection& connection);

private:
    struct Posted {
        Job job;
        QString database;
        QString user;
        QString password;
    };

    void work();

    const store::Connection& window;
    const std::function<void()> release;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::optional<Posted> waiting;
    bool stopping = false;
    int started = 0;
    std::thread worker;
};
