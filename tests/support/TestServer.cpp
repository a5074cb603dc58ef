#include "TestServer.h"

#include <QDir>
#include <QFile>

unsigned short testServerPort() {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("FIREBIRD_TEST_PORT", &ok);
    return ok && port > 0 && port < 65536 ? static_cast<unsigned short>(port) : 3050;
}

QString testServerFolder() {
    const QString path = QStringLiteral("/tmp/appel-tests");
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
    return path;
}

QString onTestServer(const QString& file) {
    return onTestServer(file, testServerPort());
}

QString onTestServer(const QString& file, unsigned short port) {
    // Firebird's own port needs no mention: the locations stay as a lab writes them.
    if (port == 3050)
        return QStringLiteral("127.0.0.1:") + file;
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(file);
}
