#pragma once

// Shared pieces of our thin layer over the Firebird client library; private to store/.

#include "store/DbError.h"
#include "store/FailureAdvice.h"

#include "store/FbRef.h"

#include <cstdint>
#include <cstring>
#include <firebird/Interface.h>

namespace store {
class Connection;
}

namespace store::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A value of a message. A message's values need not sit at addresses aligned for their types:
// copy one out rather than cast the pointer.
template <class Value> Value load(const unsigned char* data) {
    Value value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The client library's message for a failed call, on one line, after a French sentence that says
// what to do when the failure is a common one.
std::string message(const Firebird::FbException& error);
DbFailure failureOf(const Firebird::FbException& error);
// True when the failure means the link to the database is gone (server down, network cut).
bool isConnectionLost(const Firebird::FbException& error);
// True when another transaction changed the same row first ("update conflicts with concurrent
// update"): running the statement again in a new transaction may succeed.
// How long an update waits for a row another transaction holds before it fails.
inline constexpr unsigned char lockTimeoutSeconds = 5;

bool isUpdateConflict(const Firebird::FbException& error);
// Whether another writer has the row, and whether it still holds it. The server reports a
// record lock wait that ran out exactly as a row another writer committed meanwhile ("deadlock,
// update conflicts with concurrent update"): a conflict met after waiting nearly the whole lock
// timeout (`waitedMs`) means the row is still held.
DbError::Cause causeOf(const Firebird::FbException& error, std::int64_t waitedMs);

// The status object every call needs; disposed when the scope ends.
class Status {
public:
    Status() : wrapper(master()->getStatus()) {}
    ~Status() { wrapper.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper; }

private:
    Firebird::ThrowStatusWrapper wrapper;
};

// A transaction that is rolled back when the scope ends without a commit.
class Transaction {
public:
    Transaction(Firebird::IAttachment* attachment, bool write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* get() const { return transaction; }
    // The number the server gave it (what RDB$RECORD_VERSION holds on the rows it writes).
    std::int64_t number() const;
    void commit();

private:
    Firebird::ITransaction* transaction = nullptr;
};

// A parameter block builder, disposed when the scope ends.
class ParameterBlock {
public:
    explicit ParameterBlock(unsigned kind);
    ~ParameterBlock() { builder->dispose(); }
    ParameterBlock(const ParameterBlock&) = delete;
    ParameterBlock& operator=(const ParameterBlock&) = delete;
    Firebird::IXpbBuilder* operator->() const { return builder; }

private:
    Firebird::IXpbBuilder* builder;
};

// What a connection holds (Connection.h): the attachment, null while closed.
struct Attachment {
    Ref<Firebird::IAttachment> ref;
};

// A query's prepared statement and the layout of its rows (Query.h).
struct Prepared {
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IMessageMetadata> outputMetadata;
};

// The connection's attachment; null while it is closed.
Firebird::IAttachment* attachmentOf(const Connection& connection);

} // namespace store::fb
