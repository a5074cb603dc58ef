/*
 * Creates a fresh database in a temporary folder, either locally or under the test server's
 * folder, and runs fixture scripts into it. Tests then connect to it, or run SQL through
 * short-lived connections of their own. writeStationFile writes a station file into a folder, with
 * CR LF between its lines.
 */
#include "TestDatabase.h"

#include "TestServer.h"
#include "store/Connection.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QString TestDatabase::fixture(const QString& name) {
    // The table definition is the call-list tool's own, compiled into it.
    const QString compiled = QStringLiteral(":/calllist/") + name;
    // A fixture compiled into the call-list resources wins over a file of the same name in the
    // test data folder.
    QFile file(QFile::exists(compiled) ? compiled : QStringLiteral(TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

TestDatabase::TestDatabase(const QStringList& fixtures, bool onServer, const QString& charSet,
                           CallList callList)
    : dir(onServer ? testServerFolder() + QStringLiteral("/dbXXXXXX")
                   : QDir::tempPath() + QStringLiteral("/appel-testXXXXXX")) {
    // 0x7777 sets every read, write and execute permission on the folder.
    if (onServer)
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString file = dir.filePath(QStringLiteral("calllist.fdb"));
    databaseLocation = onServer ? onTestServer(file) : file;
    store::Connection connection;
    connection.setDatabase(databaseLocation);
    connection.create(charSet);
    // The call-list table is created before the fixtures run, so scripts that fill or change it
    // find it there.
    if (callList == CallList::Created)
        connection.executeScript(fixture(QStringLiteral("calllist_table.sql")));
    for (const QString& name : fixtures)
        connection.executeScript(fixture(name));
}

void TestDatabase::connect(store::Connection& connection) const {
    connection.setDatabase(databaseLocation);
    connection.open();
}

void TestDatabase::execute(const QString& sql) const {
    store::Connection connection;
    connect(connection);
    connection.executeScript(sql);
}

void writeStationFile(const QString& folder, const QStringList& lines) {
    QFile file(QDir(folder).filePath(QStringLiteral("Ch.txt")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
}
