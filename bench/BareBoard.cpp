/*
 * Runs the board's queries through the bare Firebird client as a baseline. A BareBoard attaches
 * once and prepares three statements, each held in a Prepared with its metadata and zeroed message
 * buffers. A query runs by binding the day into the input buffer; fetchAll then opens a cursor in
 * a fresh read-only transaction and copies every output message. perVisit chains two statements,
 * copying each patient row's visit code byte for byte into the per-visit statement's input.
 */
#include "BareBoard.h"

#include "BareAttachment.h"

#include "store/CallListStatements.h"
#include "store/SqlText.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <vector>

using namespace Firebird;

namespace {

// Transaction parameters shared by every transaction here: read-only, read committed,
// record-version reads.
const unsigned char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                  isc_tpb_rec_version};

// Joins the statement's lines with CRLF, passes them through store::sql::toPositional and encodes
// the result as UTF-8 for prepare.
QByteArray positional(const store::statements::StatementText& text) {
    return store::sql::toPositional(text.lines.join(QStringLiteral("\r\n")), nullptr).toUtf8();
}

// A prepared statement with its input and output messages.
struct Prepared {
    IStatement* statement = nullptr;
    IMessageMetadata* input = nullptr;
    IMessageMetadata* output = nullptr;
    std::vector<unsigned char> inputBuffer;
    std::vector<unsigned char> outputBuffer;

    // Prepares once in a short transaction that is committed at once; the statement stays with the
    // attachment and is reused by each fetchAll.
    Prepared(ThrowStatusWrapper* status, IAttachment* attachment, const QByteArray& sql) {
        ITransaction* transaction = attachment->startTransaction(status, sizeof readOnly, readOnly);
        statement = attachment->prepare(status, transaction, 0, sql.constData(), SQL_DIALECT_V6,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        transaction->commit(status);
        input = statement->getInputMetadata(status);
        output = statement->getOutputMetadata(status);
        // Buffers are sized to the message lengths and zeroed, so inputs that are never bound
        // start as zero bytes.
        inputBuffer.assign(input->getMessageLength(status), 0);
        outputBuffer.assign(output->getMessageLength(status), 0);
    }
    // Metadata is released before the statement that produced it.
    ~Prepared() {
        output->release();
        input->release();
        statement->release();
    }
    // Writes the encoded date at the parameter's offset and clears its null indicator; index is
    // the input parameter's position.
    void bindDate(ThrowStatusWrapper* status, unsigned index, QDate day) {
        auto* date =
            reinterpret_cast<ISC_DATE*>(inputBuffer.data() + input->getOffset(status, index));
        *date = fb_get_master_interface()->getUtilInterface()->encodeDate(
            unsigned(day.year()), unsigned(day.month()), unsigned(day.day()));
        *reinterpret_cast<short*>(inputBuffer.data() + input->getNullOffset(status, index)) = 0;
    }
    // Runs in a transaction of its own and keeps every row, as the station does.
    std::vector<std::vector<unsigned char>> fetchAll(ThrowStatusWrapper* status,
                                                     IAttachment* attachment) {
        std::vector<std::vector<unsigned char>> rows;
        ITransaction* transaction = attachment->startTransaction(status, sizeof readOnly, readOnly);
        IResultSet* cursor =
            statement->openCursor(status, transaction, input, inputBuffer.data(), output, 0);
        // Each row is a full copy of the output buffer, so later fetches do not overwrite earlier
        // rows.
        while (cursor->fetchNext(status, outputBuffer.data()) == IStatus::RESULT_OK)
            rows.push_back(outputBuffer);
        cursor->close(status);
        transaction->commit(status);
        return rows;
    }
};

} // namespace

// Members initialise in declaration order, so status can use master, which is declared first.
struct BareBoard::Parts {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status{master->getStatus()};
    IAttachment* attachment = nullptr;
    std::unique_ptr<Prepared> patients;
    std::unique_ptr<Prepared> boardAnalyses;
    std::unique_ptr<Prepared> visitAnalyses;
    unsigned visitOffset = 0;

    // Statements are released before detaching, and status is disposed last because detach still
    // reports through it.
    ~Parts() {
        patients.reset();
        boardAnalyses.reset();
        visitAnalyses.reset();
        if (attachment)
            attachment->detach(&status);
        status.dispose();
    }
};

BareBoard::BareBoard(const QString& database) : parts(std::make_unique<Parts>()) {
    parts->attachment = attachBare(parts->master, &parts->status, database);
    parts->patients = std::make_unique<Prepared>(&parts->status, parts->attachment,
                                                 positional(store::statements::waitingPatients()));
    parts->boardAnalyses = std::make_unique<Prepared>(
        &parts->status, parts->attachment, positional(store::statements::boardWaitingAnalyses()));
    parts->visitAnalyses = std::make_unique<Prepared>(
        &parts->status, parts->attachment, positional(store::statements::waitingAnalysesOfVisit()));
    // Offset of the patients query's first output column, read once and used by perVisit to find
    // each row's visit code.
    parts->visitOffset = parts->patients->output->getOffset(&parts->status, 0);
}

BareBoard::~BareBoard() = default;

int BareBoard::twoStatements(QDate day) {
    parts->patients->bindDate(&parts->status, 0, day);
    parts->boardAnalyses->bindDate(&parts->status, 0, day);
    const auto patients = parts->patients->fetchAll(&parts->status, parts->attachment);
    const auto analyses = parts->boardAnalyses->fetchAll(&parts->status, parts->attachment);
    // Only the row counts are returned; the fetched rows are discarded.
    return int(patients.size() + analyses.size());
}

int BareBoard::perVisit(QDate day) {
    Parts& p = *parts;
    p.patients->bindDate(&p.status, 0, day);
    const auto patients = p.patients->fetchAll(&p.status, p.attachment);
    size_t rows = patients.size();
    Prepared& visit = *p.visitAnalyses;
    // The null indicator is cleared once, before the loop, because every patient supplies a code
    // and nothing sets it back.
    const unsigned inputOffset = visit.input->getOffset(&p.status, 0);
    *reinterpret_cast<short*>(visit.inputBuffer.data() + visit.input->getNullOffset(&p.status, 0)) =
        0;
    for (const auto& patient : patients) {
        // The visit code goes back as the bytes it came with (both are VARCHAR of the same width).
        const auto* code = patient.data() + p.visitOffset;
        // A VARCHAR in a message is a 2-byte length followed by the bytes, so a 13-character code
        // copies 15 bytes.
        const auto length = *reinterpret_cast<const unsigned short*>(code);
        std::copy(code, code + 2 + length, visit.inputBuffer.data() + inputOffset);
        rows += visit.fetchAll(&p.status, p.attachment).size();
    }
    return int(rows);
}
