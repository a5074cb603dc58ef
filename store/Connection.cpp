/*
 * Holds one Firebird attachment and opens, creates, closes and re-opens it. The location is
 * trimmed and, when local, checked before the engine sees it. The password comes from the
 * environment, then from a password file, then from the configured text. The attachment is made
 * with a UTF8 connection character set and a connect timeout. Queries registered on the connection
 * give up their statements whenever it closes or is marked lost. A lost link is remembered so that
 * reopenIfLost can attach again, while a deliberate close clears that mark.
 */
#include "store/Connection.h"

#include "store/Firebird.h"
#include "store/PasswordFile.h"
#include "store/Query.h"
#include "store/SqlText.h"

#include <filesystem>
#include <ibase.h>

using namespace Firebird;

namespace store {

namespace {

constexpr int connectTimeoutSeconds = 10;

QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Any character at or below a space, controls included, is dropped from both ends, so "
    // /data/lab.fdb\r\n" becomes "/data/lab.fdb".
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// A local path (no server part) naming something that is not a regular file, such as a pipe or a
// device, is refused: the engine may block for ever opening it. A missing file is left to the
// engine, which reports it (or creates it).
void refuseSpecialFile(const QString& location) {
    // "host:path", "host/port:path" and "inet://…" go to a server; a bare alias is the engine's.
    const bool local =
        location.startsWith(u'/') || (location.contains(u'/') && !location.contains(u':'));
    // "lab:/data/x.fdb" holds a colon and does not start with a slash, so it is left to the
    // server. "/data/x.fdb" and "data/x.fdb" are checked here. A bare alias with neither is also
    // left alone.
    if (!local)
        return;
    const std::filesystem::path path(location.toStdString());
    std::error_code error;
    // The error_code overload never throws; a path whose status cannot be read counts as missing
    // and goes on to the engine.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return;
    throw DbError(
        QStringLiteral("Connexion impossible : %1 n'est pas un fichier de base de données "
                       "(dossier, tube ou périphérique)")
            .arg(location)
            .toStdString());
}

} // namespace

Connection::Connection() : attachment(std::make_unique<fb::Attachment>()) {}

Connection::~Connection() {
    close();
}

bool Connection::isOpen() const {
    return bool(attachment->ref);
}

void Connection::setDatabase(const QString& location) {
    databaseName = trimBlanksAndControls(location);
}

QString Connection::password() const {
    const QString fromEnvironment = qEnvironmentVariable("ISC_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // A lab's own password, kept in the user's configuration folder, replaces the default.
    const auto fromFile =
        passwordText == QLatin1String(defaultPassword) ? readPasswordFiles() : std::nullopt;
    return fromFile.value_or(passwordText);
}

void Connection::open() {
    attach(false, QString());
}

void Connection::create(const QString& defaultCharSet) {
    attach(true, defaultCharSet);
}

void Connection::attach(bool createFile, const QString& defaultCharSet) {
    // Opening an attachment that is already open does nothing, so open and create may be called
    // again freely.
    if (isOpen())
        return;
    if (databaseName.isEmpty())
        throw DbError("Connexion impossible : aucune base de données indiquée");
    refuseSpecialFile(databaseName);
    // The password is fetched before the parameter block is built, so a refused password file
    // throws before any contact with the server.
    const QByteArray passwordBytes = password().toUtf8(); // may refuse the password file
    const QByteArray userBytes = userText.toUtf8();
    fb::Status status;
    try {
        fb::ParameterBlock dpb(IXpbBuilder::DPB);
        // The database name below is passed as UTF-8 bytes, so this tag tells the engine to read
        // it that way.
        dpb->insertTag(&status, isc_dpb_utf8_filename);
        dpb->insertString(&status, isc_dpb_user_name, userBytes.constData());
        dpb->insertString(&status, isc_dpb_password, passwordBytes.constData());
        // Every text the server sends is described as UTF8 on this connection, which is what the
        // capped-column handling relies on.
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_connect_timeout, connectTimeoutSeconds);
        if (createFile) {
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
            dpb->insertInt(&status, isc_dpb_page_size, 8192);
            dpb->insertString(&status, isc_dpb_set_db_charset, defaultCharSet.toUtf8().constData());
        }
        const QByteArray name = databaseName.toUtf8();
        fb::Ref<IProvider> provider(fb::master()->getDispatcher());
        const unsigned length = dpb->getBufferLength(&status);
        const unsigned char* buffer = dpb->getBuffer(&status);
        attachment->ref.reset(
            createFile ? provider->createDatabase(&status, name.constData(), length, buffer)
                       : provider->attachDatabase(&status, name.constData(), length, buffer));
        // The lost mark is cleared only after a successful attach, so a failed re-open leaves it
        // set.
        lost = false;
    } catch (const FbException& error) {
        throw DbError(QStringLiteral("Connexion impossible à %1 : %2")
                          .arg(databaseName, QString::fromStdString(fb::message(error)))
                          .toStdString());
    }
}

void Connection::close() {
    // A deliberate close clears the lost mark, so reopenIfLost does not attach again afterwards.
    lost = false;
    // Statements belong to the attachment, so every registered query drops its statement before
    // the detach, even when nothing is attached.
    for (Query* query : queries)
        query->releaseStatement();
    if (!attachment->ref)
        return;
    fb::Status status;
    try {
        attachment->ref->detach(&status);
        // A successful detach has already released the handle, so it is only forgotten here.
        attachment->ref.forget();
    } catch (const FbException&) {
        // A link that is already gone cannot be detached; the handle is released below.
        attachment->ref.reset();
    }
}

void Connection::markLost() {
    for (Query* query : queries)
        query->releaseStatement();
    // The handle is dropped without a detach, since the link is gone; the lost mark lets
    // reopenIfLost attach again.
    attachment->ref.reset();
    lost = true;
}

void Connection::reopenIfLost() {
    if (!lost || isOpen())
        return;
    open();
}

void Connection::executeImmediate(const QString& sql) {
    if (!attachment->ref)
        throw DbError("Base de données non connectée");
    try {
        fb::Status status;
        // Each statement runs in a transaction of its own, committed before returning.
        fb::Transaction transaction(attachment->ref.get(), true);
        attachment->ref->execute(&status, transaction.get(), 0, sql.toUtf8().constData(),
                                 SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        transaction.commit();
    } catch (const FbException& error) {
        const std::string text = "Erreur de la base de données : " + fb::message(error);
        // An error that means the link is gone marks the connection lost before the error is
        // passed on as DbError.
        if (fb::isConnectionLost(error))
            markLost();
        throw DbError(text);
    }
}

void Connection::executeScript(const QString& script) {
    // Each statement commits on its own, so when one fails the ones before it stay committed and
    // the rest are not run.
    for (const QString& statement : sql::splitScript(script))
        executeImmediate(statement);
}

} // namespace store
