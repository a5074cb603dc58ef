// Draws the statistics window of a day into a PNG file, for the documentation:
//   statistics_picture <base> <yyyy-mm-dd> <picture.png> [HH:mm]
// The optional time is the moment the figures are made (the waiting line ends there).

#include "platform/widgets/Fonts.h"
#include "store/Connection.h"
#include "ui/StatisticsWindow.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: statistics_picture <base> <aaaa-mm-jj> <image.png> [HH:mm]\n");
        return 2;
    }
    registerStationFonts();
    const QDate date = QDate::fromString(arguments.at(2), Qt::ISODate);
    const QTime time =
        arguments.size() > 4 ? QTime::fromString(arguments.at(4), u"HH:mm") : QTime::currentTime();
    try {
        store::Connection connection;
        connection.setDatabase(arguments.at(1));
        connection.open();
        StatisticsWindow window(connection, date);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setClock([date, time] { return QDateTime(date, time); });
        window.reload();
        window.show();
        if (!window.grab().save(arguments.at(3)))
            throw std::runtime_error("cannot write " + arguments.at(3).toStdString());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "statistics_picture: %s\n", error.what());
        return 1;
    }
    return 0;
}
