/*
 * Small helpers for benchmark programs. They read timings and memory from Linux's /proc files and
 * choose Qt's offscreen platform when no display exists.
 */
#include "BenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <unistd.h>

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Sorts its copy; with four values it returns index 2, the upper middle.
    return values.empty() ? 0 : values[values.size() / 2];
}

double cpuSecondsOf(long long pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold spaces: utime and stime are 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

namespace {

double statusMegabytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

double residentMegabytes() {
    return statusMegabytes("VmRSS:");
}

double peakResidentMegabytes() {
    return statusMegabytes("VmHWM:");
}

void resetPeakMemory() {
    // Writing 5 to clear_refs sets the high-water mark back to the memory resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void useOffscreenWithoutScreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
