#include "app/Application.h"
#include "platform/services/QtFrench.h"
#include "platform/services/SingleInstance.h"
#include "platform/services/TerminationSignal.h"
#include "platform/widgets/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/PublicDisplay.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Utilisation : appel [--help | --version]\n"
    "Poste d'appel des patients. Lit au démarrage Ch.txt, cherché dans cet ordre :\n"
    "  1. le dossier courant ;\n"
    "  2. $XDG_CONFIG_HOME/appel/ (par défaut ~/.config/appel/) ;\n"
    "  3. /etc/appel/.\n"
    "Ligne 2 : nom du poste (barre d'état) ; ligne 4 : base de données (chemin local,\n"
    "serveur:chemin ou serveur:alias).\n"
    "Réglages : ~/.config/appel/appel.ini ; mot de passe de la base :\n"
    "~/.config/appel/database.password, ou son ancien nom sysdba.password\n"
    "(première ligne, chmod 600).\n";

// Returns -1 to go on, or the exit code of an option that ends the program before any window.
int handleOptions(int argc, char** argv) {
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("appel %s\n", STATION_VERSION);
        return 0;
    }
    std::fprintf(stderr, "appel: option inconnue : %s\n%s", argv[1], usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const int code = handleOptions(argc, argv); code >= 0)
        return code;

    blockTerminationSignals();
    StationApplication application(argc, argv);
    if (!installQtFrench(application))
        std::fputs("appel: traductions françaises de Qt absentes (paquet qt6-translations-l10n)\n",
                   stderr);
    registerStationFonts();
    quitOnTerminationSignals();
    StationEnvironment environment;
    environment.instanceKey = SingleInstance::defaultKey();
    MainWindow mainWindow(environment);
    // Every exception that escapes an event handler ends in the main window's handler.
    application.setExceptionHandler([&mainWindow](QObject* sender, const std::exception& error) {
        mainWindow.handleException(sender, error);
    });
    // Another instance runs and was asked to come forward: this one ends after its creation
    // handler, before its start timer could fire.
    if (mainWindow.isSecondInstance())
        return 0;
    PublicDisplay display;
    mainWindow.attachDisplay(&display);
    mainWindow.show();
    return application.exec();
}
