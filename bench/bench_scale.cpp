// Scale: ten station processes and the feeder (a visit every 0.2 s) on one loopback Firebird
// server for five minutes, each station calling analyses. At the end every station's board must
// match the database and no analysis may have been called twice; prints each station's calls,
// lost claims and update latency (visit written -> its tile on the board), and the server's
// processor use.
// Usage: bench_scale [--seconds N]                  the driver (300 s by default)
//        bench_scale --station N <database> <seconds>  one station (the driver starts these)

#include "Scale.h"
#include "app/Application.h"
#include "platform/widgets/Fonts.h"
#include "store/DbError.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StationApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    try {
        if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--station")) {
            registerStationFonts();
            return runScaleStation(arguments.at(2).toInt(), arguments.at(3),
                                   arguments.at(4).toInt());
        }
        int seconds = 300;
        if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--seconds"))
            seconds = arguments.at(2).toInt();
        else if (arguments.size() != 1)
            seconds = 0;
        if (seconds <= 0) {
            std::fprintf(stderr, "usage: bench_scale [--seconds N]\n"
                                 "       bench_scale --station N <database> <seconds>\n");
            return 2;
        }
        return runScaleDriver(application.applicationFilePath(), seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_scale: %s\n", error.what());
        return 1;
    }
}
