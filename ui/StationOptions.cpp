#include "ui/StationOptions.h"

#include "platform/services/SoundDevices.h"
#include "ui/Afficher_Numero.h"
#include "ui/DisplayScreen.h"
#include "ui/RecentCallsStrip.h"
#include "ui/SettingsDialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <cstdio>

namespace {

QStringList screenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    return names;
}

} // namespace

StationOptions::StationOptions(WavePlayer& player, const QString& settingsFile, QWidget* mainWindow)
    : QObject(mainWindow), player(player), mainWindow(mainWindow),
      fileName(settingsFile.isEmpty() ? defaultSettingsFile() : settingsFile), speaker(player) {
    current = loadSettings(fileName);
    apply(false);
    // Said once at start for whoever reads the journal; the dialog shows the same.
    for (const QString& problem : current.problems)
        std::fprintf(stderr, "appel: %s\n", problem.toLocal8Bit().constData());
    const announce::Recordings& lab = speaker.recordings();
    if (!lab.folderProblem().isEmpty())
        std::fprintf(stderr, "appel: %s\n", lab.folderProblem().toLocal8Bit().constData());
    for (const announce::RecordingCheck& check : lab.checks())
        if (!check.used)
            std::fprintf(stderr, "appel: enregistrement %s refusé : %s\n",
                         check.file.toLocal8Bit().constData(),
                         check.reason.toLocal8Bit().constData());
}

void StationOptions::attachDisplay(TFAfficher_Numero* shownOn) {
    display = shownOn;
    display->screenChoice().setMainWindow(mainWindow);
    apply(false);
}

void StationOptions::placeDisplay() {
    if (display)
        display->screenChoice().place();
}

void StationOptions::recordCall(const QString& ticket, const QString& analysis) {
    if (display && current.settings.recentCalls)
        display->recentCallsStrip().addCall(ticket, analysis);
}

void StationOptions::reload() {
    current = loadSettings(fileName);
    apply(true);
}

void StationOptions::apply(bool reloadRecordings) {
    speaker.apply(current.settings, reloadRecordings);
    if (!display)
        return;
    display->recentCallsStrip().setVisible(current.settings.recentCalls);
    const bool screenChanged = display->screenChoice().screenName() != current.settings.screen;
    display->screenChoice().setScreenName(current.settings.screen);
    if (screenChanged && display->isVisible())
        display->screenChoice().place();
}

SettingsDialog* StationOptions::openDialog() {
    if (dialog) {
        dialog->raise();
        dialog->activateWindow();
        return dialog;
    }
    SettingsDialog::Services services;
    services.devices = alsaPlaybackDevices;
    services.screens = screenNames;
    services.testAnnouncement = [this](const StationSettings& trial) {
        // A separate announcer on the same player: the station's own settings stay as they are.
        announce::Announcer probe(player);
        probe.apply(trial);
        probe.announce(SettingsDialog::sampleTicket);
    };
    services.save = [this](const StationSettings& edited) {
        if (edited.where == AnnounceWhere::Room && roomCheck)
            if (const QString why = roomCheck(); !why.isEmpty())
                return QStringLiteral("« Voix : écran de la salle d'attente » refusé. ") + why;
        const QString error = saveSettings(fileName, edited);
        if (error.isEmpty())
            reload(); // what the station uses is what the file says
        return error;
    };
    dialog = new SettingsDialog(current.settings, current.problems, fileName, services, mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
