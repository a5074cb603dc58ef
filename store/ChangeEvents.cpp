#include "store/ChangeEvents.h"

#include "store/Connection.h"
#include "store/Firebird.h"

#include <QMetaObject>
#include <atomic>
#include <cstring>
#include <ibase.h>
#include <mutex>

using namespace Firebird;

namespace store {

// Shared by the listener and the library's thread: the listener leaves it when it goes, so a
// late delivery finds nobody to post to.
struct ChangeEvents::Mailbox {
    std::mutex lock;
    ChangeEvents* owner = nullptr;
};

class ChangeEvents::Delivery : public IEventCallbackImpl<Delivery, ThrowStatusWrapper> {
public:
    explicit Delivery(std::shared_ptr<Mailbox> box) : mailbox(std::move(box)) {}

    void addRef() override { ++references; }
    int release() override {
        const int left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // Runs on a thread of the client library: copy, post, return.
    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        QByteArray counts;
        if (length > 0 && events)
            counts = QByteArray(reinterpret_cast<const char*>(events), qsizetype(length));
        std::lock_guard<std::mutex> guard(mailbox->lock);
        ChangeEvents* owner = mailbox->owner;
        if (!owner)
            return;
        QMetaObject::invokeMethod(
            owner, [owner, counts] { owner->delivered(counts); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Mailbox> mailbox;
    std::atomic<int> references{1};
};

struct ChangeEvents::Registration {
    IEvents* events = nullptr;
};

ChangeEvents::ChangeEvents(QObject* parent, QByteArray eventToHear)
    : QObject(parent), event(std::move(eventToHear)) {}

ChangeEvents::~ChangeEvents() {
    stop();
}

void ChangeEvents::listen(Connection& on) {
    stop();
    if (!fb::attachmentOf(on))
        throw DbError("Base de données non connectée");
    connection = &on;
    bufferLength = unsigned(isc_event_block(&eventBuffer, &resultBuffer, 1, event.constData()));
    primed = false;
    queue();
}

void ChangeEvents::queue() {
    // Each registration has a delivery of its own: releasing one that is over makes the library
    // call its delivery once more with nothing, which must not read as a broken channel.
    mailbox = std::make_shared<Mailbox>();
    mailbox->owner = this;
    delivery = new Delivery(mailbox);
    fb::Status status;
    try {
        registration = std::make_unique<Registration>(
            Registration{fb::attachmentOf(*connection)
                             ->queEvents(&status, delivery, bufferLength, eventBuffer)});
    } catch (const FbException& error) {
        const std::string text =
            "Avis de changement refusés par le serveur : " + fb::message(error);
        stop();
        throw DbError(text);
    }
}

void ChangeEvents::delivered(const QByteArray& counts) {
    if (!registration)
        return;
    // The registration that delivered is over; its delivery hears nothing more.
    forget();
    if (counts.isEmpty() || !connection || !fb::attachmentOf(*connection)) {
        stop();
        emit channelLost();
        return;
    }
    std::memcpy(resultBuffer, counts.constData(), std::min<size_t>(counts.size(), bufferLength));
    ISC_ULONG posted[20] = {};
    isc_event_counts(posted, short(bufferLength), eventBuffer, resultBuffer);
    const bool first = !primed;
    primed = true;
    try {
        queue();
    } catch (const DbError&) {
        emit channelLost();
        return;
    }
    if (!first && posted[0] > 0)
        emit changed();
}

void ChangeEvents::forget() {
    if (mailbox) {
        std::lock_guard<std::mutex> guard(mailbox->lock);
        mailbox->owner = nullptr;
    }
    mailbox.reset();
    if (registration)
        registration->events->release();
    registration.reset();
    if (delivery)
        delivery->release();
    delivery = nullptr;
}

void ChangeEvents::stop() {
    if (mailbox) {
        std::lock_guard<std::mutex> guard(mailbox->lock);
        mailbox->owner = nullptr;
    }
    if (registration) {
        // A successful cancel releases the registration, as commit releases a transaction.
        fb::Status status;
        try {
            if (connection && fb::attachmentOf(*connection))
                registration->events->cancel(&status);
            else
                registration->events->release();
        } catch (const FbException&) {
            // A link that is gone has nothing left to cancel.
            registration->events->release();
        }
        registration.reset();
    }
    if (delivery) {
        delivery->release();
        delivery = nullptr;
    }
    mailbox.reset();
    releaseBuffers();
    connection = nullptr;
}

void ChangeEvents::releaseBuffers() {
    if (eventBuffer)
        isc_free(reinterpret_cast<ISC_SCHAR*>(eventBuffer));
    if (resultBuffer)
        isc_free(reinterpret_cast<ISC_SCHAR*>(resultBuffer));
    eventBuffer = nullptr;
    resultBuffer = nullptr;
    bufferLength = 0;
}

} // namespace store
