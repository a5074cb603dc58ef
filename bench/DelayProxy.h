#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP forwarder on 127.0.0.1 that holds every chunk of data a fixed time in each direction before
// passing it on, standing in for a network between a station and its database server. It counts
// round trips: a client's message after the server has spoken (or the first one) starts one.
class DelayProxy {
public:
    // On a port of the system's choice, or on `listenOn` (to stand in again after a cut).
    DelayProxy(unsigned short targetPort, std::chrono::microseconds delay,
               unsigned short listenOn = 0);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    unsigned short port() const { return listenPort; }
    long roundTrips() const { return requests.load(); }
    void setDelay(std::chrono::microseconds value) { delayMicroseconds = value.count(); }

private:
    struct Direction;
    void acceptLoop();
    void startLink(int client);
    void read(Direction& direction);
    void write(Direction& direction);

    unsigned short targetPort;
    std::atomic<long long> delayMicroseconds;
    int listener = -1;
    unsigned short listenPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<long> requests{0};
    std::atomic<int> lastSpeaker{0}; // 0 none, 1 client, 2 server
    std::thread acceptor;
    std::mutex linksMutex;
    std::vector<std::unique_ptr<Direction>> directions;
    std::vector<std::thread> workers;
};
