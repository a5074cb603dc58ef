#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

namespace store {

class Connection;

// Listens on a connection for the event that a trigger posts: by default the call list's, after
// every insert, update or delete. The client library delivers on a thread of its own; the
// delivery is handed to this object's thread, where the registration is renewed (a delivery ends
// it).
class ChangeEvents : public QObject {
    Q_OBJECT
public:
    static constexpr const char* eventName = "LISTE_TIRVO_CHANGED";

    explicit ChangeEvents(QObject* parent = nullptr, QByteArray event = eventName);
    ~ChangeEvents() override;

    // Registers on the open connection; throws DbError when the server refuses (a remote
    // server's auxiliary port out of reach, for one).
    void listen(Connection& connection);
    // Drops the registration; safe on a connection that is already gone.
    void stop();
    bool isListening() const { return registration != nullptr; }

signals:
    // The call list changed (once per delivery, whatever the number of rows).
    void changed();
    // The event channel broke: no change will be heard until a new listen.
    void channelLost();

private:
    class Delivery;
    struct Mailbox;
    // The client library's registration of the event.
    struct Registration;

    void delivered(const QByteArray& counts);
    void queue();
    // Lets go of a registration that has delivered.
    void forget();
    void releaseBuffers();

    QByteArray event;
    Connection* connection = nullptr;
    std::unique_ptr<Registration> registration;
    std::shared_ptr<Mailbox> mailbox;
    Delivery* delivery = nullptr;
    unsigned char* eventBuffer = nullptr;
    unsigned char* resultBuffer = nullptr;
    unsigned bufferLength = 0;
    // The first delivery after a registration only reports the counts so far.
    bool primed = false;
};

} // namespace store
