/*
 * Forwards TCP connections on the loopback address to a target port, delaying every chunk by a
 * configurable time. An acceptor thread polls the listener. Each accepted client gets a server
 * connection and two Directions, each with a reader thread that stamps chunks with their due time
 * and a writer thread that sends them once due. The client's reader counts a round trip when the
 * client speaks first or after the server. Destruction stops accepting, shuts the sockets to wake
 * the readers, then joins every thread before closing.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

struct DelayProxy::Direction {
    int from = -1;
    int to = -1;
    bool fromClient = false;
    std::mutex mutex;
    std::condition_variable ready;
    // Chunks with the moment they may leave; an empty chunk marks the end of the stream.
    std::deque<std::pair<Clock::time_point, std::vector<char>>> queue;
};

namespace {

int connectTo(unsigned short port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    const int on = 1;
    // Turns off Nagle's algorithm so small protocol messages are not held back beyond the chosen
    // delay.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

} // namespace

DelayProxy::DelayProxy(unsigned short target, std::chrono::microseconds delay,
                       unsigned short listenOn)
    : targetPort(target), delayMicroseconds(delay.count()) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listenOn);
    // With listenOn 0 the system picks a port, which getsockname reads back.
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("delay proxy: cannot listen");
    listenPort = ntohs(address.sin_port);
    acceptor = std::thread([this] { acceptLoop(); });
}

DelayProxy::~DelayProxy() {
    stopping = true;
    acceptor.join();
    {
        std::lock_guard lock(linksMutex);
        for (auto& direction : directions) {
            ::shutdown(direction->from, SHUT_RDWR);
            direction->ready.notify_all();
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    for (auto& direction : directions)
        ::close(direction->from);
    ::close(listener);
}

void DelayProxy::acceptLoop() {
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        // The 100 ms timeout lets the loop notice stopping within that time.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0)
            startLink(client);
    }
}

void DelayProxy::startLink(int client) {
    const int server = connectTo(targetPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(linksMutex);
    for (const bool fromClient : {true, false}) {
        auto direction = std::make_unique<Direction>();
        direction->from = fromClient ? client : server;
        direction->to = fromClient ? server : client;
        direction->fromClient = fromClient;
        // The Direction keeps this address inside its unique_ptr, so threads can hold the raw
        // pointer while the vector grows.
        Direction* raw = direction.get();
        directions.push_back(std::move(direction));
        workers.emplace_back([this, raw] { read(*raw); });
        workers.emplace_back([this, raw] { write(*raw); });
    }
}

void DelayProxy::read(Direction& direction) {
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::recv(direction.from, buffer.data(), buffer.size(), 0);
        const int speaker = direction.fromClient ? 1 : 2;
        // Client data after the server (or before anyone) starts a round trip; server data only
        // records the speaker.
        if (got > 0 && direction.fromClient && lastSpeaker.exchange(speaker) != speaker)
            ++requests;
        else if (got > 0)
            lastSpeaker = speaker;
        std::lock_guard lock(direction.mutex);
        // The delay is read per chunk, so setDelay affects later chunks only; a read of zero or an
        // error queues an empty chunk as the end marker.
        const auto leaves = Clock::now() + std::chrono::microseconds(delayMicroseconds.load());
        direction.queue.emplace_back(
            leaves, got > 0 ? std::vector<char>(buffer.begin(), buffer.begin() + got)
                            : std::vector<char>());
        direction.ready.notify_all();
        if (got <= 0)
            return;
    }
}

void DelayProxy::write(Direction& direction) {
    for (;;) {
        std::unique_lock lock(direction.mutex);
        direction.ready.wait(lock, [&] { return !direction.queue.empty() || stopping; });
        if (direction.queue.empty())
            return;
        const auto leaves = direction.queue.front().first;
        if (Clock::now() < leaves) {
            // Waits until the front chunk is due, then checks again, since a notify or spurious
            // wake can end the wait early; the queue is FIFO, so no chunk overtakes another.
            direction.ready.wait_until(lock, leaves);
            continue;
        }
        std::vector<char> chunk = std::move(direction.queue.front().second);
        direction.queue.pop_front();
        lock.unlock();
        if (chunk.empty()) {
            ::shutdown(direction.to, SHUT_WR);
            return;
        }
        for (size_t sent = 0; sent < chunk.size();) {
            // Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error instead of
            // SIGPIPE, and the writer then stops.
            const ssize_t n =
                ::send(direction.to, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }
}
