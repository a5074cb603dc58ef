/*
 * Runs the waiting-room screen. main connects a CallFollower that watches the calls table through
 * one connection, an AnnouncementQueue that hands each call to RoomVoice, and RoomAnswers,
 * WaitingRoom, RoomWindow and an optional web server wired to them. --check instead opens the
 * station database, reports whether the calls table is usable and exits. In a normal run, the
 * database is chosen from the station file only after the event loop starts, so a missing file
 * becomes a notice on screen.
 */
#include "app/Application.h"
#include "platform/services/StationSettings.h"
#include "platform/services/TerminationSignal.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Fonts.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/RoomAnswers.h"
#include "room/RoomVoice.h"
#include "room/WaitingRoom.h"
#include "room/web/RoomWebServer.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/StationFile.h"
#include "ui/DisplayScreen.h"
#include "ui/RoomWindow.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const usage =
    "Utilisation : appel-salle [--help | --version | --check]\n"
    "Écran de la salle d'attente : affiche et annonce, l'un après l'autre, les appels de tous\n"
    "les postes inscrits dans la table des appels. Trouve Ch.txt comme le poste (ligne 4 : base\n"
    "de données) et lit ses réglages dans appel/appel.ini (announce/*, room/*).\n"
    "  --check   vérifie la base et la table des appels, puis s'arrête (0 : prêt)\n";

// What --check ends with: 0 ready, 2 no station file or no database, 3 no calls table.
int check() {
    try {
        const store::StationFile station = store::findStationFile(QDir::currentPath());
        store::Connection connection;
        // The database user comes from the room's settings file, read here only for that.
        store::useStationDatabase(connection, station,
                                  loadRoomSettings(defaultSettingsFile()).station.databaseUser);
        connection.open();
        store::CallsTable table(connection);
        if (!table.exists()) {
            std::printf("La table des appels TIRVO_APPELS n'existe pas dans %s : créez-la avec "
                        "« appel-calllist create-calls <base> ».\n",
                        station.databaseLocation.toLocal8Bit().constData());
            return 3;
        }
        if (!table.hasRoomColumns()) {
            std::printf("La table des appels TIRVO_APPELS de %s est d'une version précédente : "
                        "mettez-la à jour avec « appel-calllist create-calls <base> ».\n",
                        station.databaseLocation.toLocal8Bit().constData());
            return 3;
        }
        std::printf("Prêt : %s, table des appels présente.\n",
                    station.databaseLocation.toLocal8Bit().constData());
        return 0;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 2;
    }
}

// Returns -1 to go on, or the exit code of an option that ends the program before any window.
int handleOptions(int argc, char** argv) {
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("appel-salle %s\n", STATION_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        // --check runs under a plain QCoreApplication, without a window, and its result becomes
        // the exit code.
        blockTerminationSignals();
        QCoreApplication application(argc, argv);
        return check();
    }
    std::fprintf(stderr, "appel-salle: option inconnue : %s\n%s", argv[1], usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const int code = handleOptions(argc, argv); code >= 0)
        return code;

    blockTerminationSignals();
    StationApplication application(argc, argv);
    registerStationFonts();
    quitOnTerminationSignals();

    const LoadedRoomSettings settings = loadRoomSettings(defaultSettingsFile());
    // Settings problems are only printed; the room goes on with the settings that were loaded.
    for (const QString& problem : settings.problems)
        std::fprintf(stderr, "appel-salle: %s\n", problem.toLocal8Bit().constData());

    AlsaWavePlayer player;
    room::RoomVoice voice(player, settings.station, settings.room.speakDesk);
    // The queue and the voice refer to each other through two callbacks: the queue hands each call
    // to speak, and the voice hands the call back to reportSound.
    room::AnnouncementQueue queue([&voice](const room::RoomCall& call) { voice.speak(call); });
    voice.setStartReport([&queue](const room::RoomCall& call) { queue.reportSound(call); });
    QObject::connect(&queue, &room::AnnouncementQueue::failed,
                     [](const room::RoomCall& call, const QString& reason) {
                         std::fprintf(stderr, "appel-salle: ticket %s non annoncé : %s\n",
                                      call.ticket.toLocal8Bit().constData(),
                                      reason.toLocal8Bit().constData());
                     });
    store::Connection connection;
    connection.setAutoCommit(true);
    // Converted in 64 bits so large settings cannot overflow an int: 120 s gives 120000.
    const qint64 maxDelayMs = qint64(settings.room.maxDelaySeconds) * 1000;
    room::CallFollower follower(connection, nullptr,
                                {maxDelayMs, settings.room.name, settings.room.speakDeskCalls});
    room::RoomAnswers answers(connection, follower, queue, voice, {settings.room.name, maxDelayMs});
    QObject::connect(&answers, &room::RoomAnswers::problem, [](const QString& text) {
        std::fprintf(stderr, "appel-salle: %s\n", text.toLocal8Bit().constData());
    });
    // Why the room cannot work, once each time it changes.
    QObject::connect(&follower, &room::CallFollower::stateChanged,
                     [](room::CallFollower::State, const QString& message) {
                         if (!message.isEmpty())
                             std::fprintf(stderr, "appel-salle: %s\n",
                                          message.toLocal8Bit().constData());
                     });
    // stop runs when the loop is quitting, while the objects RoomAnswers uses still exist.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &answers,
                     &room::RoomAnswers::stop);
    room::WaitingRoom waitingRoom(follower, queue, settings.room.recentCalls);
    RoomWindow window(waitingRoom, settings.room.recentCalls, settings.room.labName);
    // The window and, below, the web pages both show the follower's state message.
    QObject::connect(&follower, &room::CallFollower::stateChanged, &window, &RoomWindow::showState);
    std::unique_ptr<room::RoomWebServer> web;
    if (settings.room.webPort > 0) {
        room::RoomWebServer::Options options;
        options.address = QHostAddress(settings.room.webAddress);
        options.port = quint16(settings.room.webPort);
        options.maxPages = settings.room.webClients;
        options.perAddress = settings.room.webClientsPerAddress;
        options.voice = settings.room.webVoice;
        options.recentRows = settings.room.recentCalls;
        options.labName = settings.room.labName;
        web = std::make_unique<room::RoomWebServer>(waitingRoom, voice, options);
        QString failure;
        // A start result of 0 means failure: the reason is printed and the room runs without web
        // pages.
        if (web->start(&failure) == 0) {
            std::fprintf(stderr, "appel-salle: %s\n", failure.toLocal8Bit().constData());
            web.reset();
        } else {
            // With web.get() as context, the connection goes away with the server; the lambda
            // reaches it through web, which lives until main returns.
            QObject::connect(&follower, &room::CallFollower::stateChanged, web.get(),
                             [&web](room::CallFollower::State, const QString& message) {
                                 web->setNotice(message);
                             });
        }
    }
    application.setExceptionHandler([&window](QObject*, const std::exception& error) {
        window.showNotice(QString::fromUtf8(error.what()));
        std::fprintf(stderr, "appel-salle: %s\n", error.what());
    });
    window.screenChoice().setScreenName(settings.room.screen);
    window.showOnScreen();

    // Posted to the event loop so the window is already up; when the station file is not found,
    // the notice stays on screen and the follower is never started.
    QTimer::singleShot(0, &window, [&] {
        try {
            const store::StationFile station = store::findStationFile(QDir::currentPath());
            // The station's own account, as the station connects.
            store::useStationDatabase(connection, station, settings.station.databaseUser);
        } catch (const store::StationFileError& error) {
            window.showNotice(QString::fromUtf8(error.what()));
            return;
        }
        // Started only after the connection has its database, since the follower reads through it.
        follower.start();
    });
    return application.exec();
}
