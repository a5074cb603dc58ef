/*
 * Implements the shared helpers of the thin layer over the Firebird client. These are the
 * process-wide master and utility interfaces, the classification of a failed call by the error
 * codes in its status vector, and the scoped transaction and parameter-block wrappers. Every
 * classifier goes through hasCode, so the order of tests in failureOf decides which kind wins when
 * one status carries several codes. A transaction starts with one of two parameter blocks: reads
 * use the read-only block, and writes use the block that waits for a locked row at most
 * lockTimeoutSeconds.
 */
#include "store/Firebird.h"

#include "store/Connection.h"
#include "store/FailureAdvice.h"

#include <QString>
#include <ibase.h>

namespace store::fb {

namespace {

// Read committed, record version; a writer waits for a locked row at most the lock timeout, so an
// update blocked by another writer ends with an error instead of freezing the window.
const unsigned char readOnlyTransaction[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                             isc_tpb_rec_version};
// The two bytes after isc_tpb_lock_timeout are the value's length (one byte) and the value itself,
// so the timeout has to fit in an unsigned char, as lockTimeoutSeconds does.
const unsigned char writeTransaction[] = {isc_tpb_version3,
                                          isc_tpb_write,
                                          isc_tpb_read_committed,
                                          isc_tpb_rec_version,
                                          isc_tpb_wait,
                                          isc_tpb_lock_timeout,
                                          1,
                                          lockTimeoutSeconds};

// Walks the status vector as (tag, value) pairs up to isc_arg_end and compares only the values
// that follow isc_arg_gds tags, which are the error codes.
bool hasCode(const Firebird::FbException& error, std::initializer_list<intptr_t> codes) {
    const intptr_t* vector = error.getStatus()->getErrors();
    for (int i = 0; vector[i] != isc_arg_end; i += 2) {
        if (vector[i] != isc_arg_gds)
            continue;
        for (const intptr_t code : codes) {
            if (vector[i + 1] == code)
                return true;
        }
    }
    return false;
}

} // namespace

Firebird::IMaster* master() {
    // A function-local static, so the interface is fetched once, on the first call, and the
    // language makes that first initialisation thread-safe.
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

// Tests run in this order and the first match wins. A status holding both isc_network_error and
// isc_io_error is reported as ServerUnreachable.
DbFailure failureOf(const Firebird::FbException& error) {
    if (hasCode(error, {isc_login}))
        return DbFailure::LoginRefused;
    if (hasCode(error, {isc_no_priv}))
        return DbFailure::NoPermission;
    if (hasCode(error, {isc_network_error, isc_net_connect_err}))
        return DbFailure::ServerUnreachable;
    if (hasCode(error, {isc_io_error, isc_io_open_err, isc_io_access_err}))
        return DbFailure::FileNotAccessible;
    if (hasCode(error, {isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout}))
        return DbFailure::LockConflict;
    if (hasCode(error, {isc_dsql_relation_err}))
        return DbFailure::UnknownTable;
    if (hasCode(error, {isc_charset_not_found, isc_charset_not_installed}))
        return DbFailure::UnknownCharacterSet;
    return DbFailure::Other;
}

// formatStatus writes the status text into the fixed buffer, cut to its size. simplified() folds
// the library's multi-line message into one line before the advice is put in front of it.
std::string message(const Firebird::FbException& error) {
    char buffer[1024];
    util()->formatStatus(buffer, sizeof buffer, error.getStatus());
    return explainedFailure(failureOf(error), QString::fromUtf8(buffer).simplified()).toStdString();
}

// isc_network_error also means ServerUnreachable in failureOf. A connection refused at open and a
// link cut mid-run both count as lost here.
bool isConnectionLost(const Firebird::FbException& error) {
    return hasCode(error,
                   {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                    isc_att_shutdown, isc_shutdown, isc_bad_db_handle});
}

bool isUpdateConflict(const Firebird::FbException& error) {
    return hasCode(error, {isc_update_conflict});
}

// Example with lockTimeoutSeconds 5: an update conflict after 4200 ms reaches the 4000 ms
// threshold and is Locked, while the same conflict after 30 ms is Conflict. A lock timeout or a
// no-wait lock conflict is Locked whatever the wait, and any other code is Other.
DbError::Cause causeOf(const Firebird::FbException& error, std::int64_t waitedMs) {
    if (hasCode(error, {isc_lock_timeout, isc_lock_conflict}))
        return DbError::Cause::Locked;
    if (!hasCode(error, {isc_update_conflict, isc_deadlock}))
        return DbError::Cause::Other;
    return waitedMs >= (lockTimeoutSeconds - 1) * 1000 ? DbError::Cause::Locked
                                                       : DbError::Cause::Conflict;
}

Firebird::IAttachment* attachmentOf(const Connection& connection) {
    return connection.handle().ref.get();
}

// write picks the read-write block with its bounded lock wait; otherwise the read-only block,
// which sets no wait.
Transaction::Transaction(Firebird::IAttachment* attachment, bool write) {
    Status status;
    transaction =
        write ? attachment->startTransaction(&status, sizeof writeTransaction, writeTransaction)
              : attachment->startTransaction(&status, sizeof readOnlyTransaction,
                                             readOnlyTransaction);
}

// commit clears the pointer, so a committed transaction is never rolled back. A successful
// rollback ends the object itself; when rollback throws, the interface is released instead so that
// the reference is not kept.
Transaction::~Transaction() {
    if (!transaction)
        return;
    Status status;
    try {
        transaction->rollback(&status);
    } catch (const Firebird::FbException&) {
        // A transaction of a lost link cannot be rolled back; the server drops it.
        transaction->release();
    }
}

// The answer is the item byte, then a two-byte length, then the number in that many bytes;
// isc_portable_integer reads both regardless of the host's byte order. Any other first byte, such
// as an error item, gives 0.
std::int64_t Transaction::number() const {
    const unsigned char item = isc_info_tra_id;
    unsigned char answer[16] = {};
    Status status;
    transaction->getInfo(&status, 1, &item, sizeof answer, answer);
    if (answer[0] != isc_info_tra_id)
        return 0;
    const short length = short(isc_portable_integer(answer + 1, 2));
    return isc_portable_integer(answer + 3, length);
}

// Clearing the pointer stops the destructor from rolling back. If commit throws, the pointer is
// still set and the destructor rolls the transaction back.
void Transaction::commit() {
    Status status;
    transaction->commit(&status);
    transaction = nullptr;
}

// kind chooses which sort of block the builder makes; the builder starts empty.
ParameterBlock::ParameterBlock(unsigned kind) {
    Status status;
    builder = util()->getXpbBuilder(&status, kind, nullptr, 0);
}

} // namespace store::fb
