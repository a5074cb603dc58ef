/*
 * Reads a table script from the compiled resources under :/tables/ and stops the program when it
 * is absent.
 */
#include "store/TableScript.h"

#include <QFile>

namespace store {

QString tableScript(const char* name) {
    QFile file(QStringLiteral(":/tables/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("table script %s missing from the program", name);
    return QString::fromUtf8(file.readAll());
}

} // namespace store
