/*
 * Connects the settings in use to the public display and to the settings dialog. attachDisplay
 * keeps the display and applies the current settings to it at once. reload reads the file again
 * through SettingsInUse and applies it the same way. openDialog keeps at most one dialog open
 * through a QPointer, and its save callback writes the file and then calls reload. Every method
 * that touches the display returns early until attachDisplay has been called.
 */
#include "ui/StationOptions.h"

#include "platform/services/SoundDevices.h"
#include "ui/DisplayScreen.h"
#include "ui/PublicDisplay.h"
#include "ui/RecentCallsStrip.h"
#include "ui/SettingsDialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>

namespace {

// Every screen Qt knows, in Qt's order; the dialog offers these names as its choice of screen.
QStringList screenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    return names;
}

} // namespace

StationOptions::StationOptions(SettingsInUse& settings, QWidget* window)
    : QObject(window), settingsInUse(settings), mainWindow(window) {}

// shownOn must not be null: it is used at once, with no check.
void StationOptions::attachDisplay(PublicDisplay* shownOn) {
    display = shownOn;
    display->screenChoice().setMainWindow(mainWindow);
    applyToDisplay();
}

void StationOptions::placeDisplay() {
    if (display)
        display->screenChoice().place();
}

void StationOptions::recordCall(const QString& ticket, const QString& analysis) {
    if (display && settings().recentCalls)
        display->recentCallsStrip().addCall(ticket, analysis);
}

void StationOptions::reload() {
    settingsInUse.reload();
    applyToDisplay();
}

// The old screen name is compared before setScreenName, or the two would always be equal. A hidden
// display is not moved here; placeDisplay places it before it is shown.
void StationOptions::applyToDisplay() {
    if (!display)
        return;
    display->recentCallsStrip().setVisible(settings().recentCalls);
    const bool screenChanged = display->screenChoice().screenName() != settings().screen;
    display->screenChoice().setScreenName(settings().screen);
    if (screenChanged && display->isVisible())
        display->screenChoice().place();
}

SettingsDialog* StationOptions::openDialog() {
    // A second call brings back the open dialog. The dialog deletes itself on close and the
    // QPointer then reads null, so the next call builds a new one.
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
        announce::Announcer probe(settingsInUse.player());
        probe.apply(trial);
        probe.announce(SettingsDialog::sampleTicket);
    };
    services.save = [this](const StationSettings& edited) {
        // The room check runs only for AnnounceWhere::Room. A non-empty reason refuses the save
        // before the file is written, and that reason goes back to the dialog.
        if (edited.where == AnnounceWhere::Room && roomCheck)
            if (const QString why = roomCheck(); !why.isEmpty())
                return QStringLiteral("« Voix : écran de la salle d'attente » refusé. ") + why;
        // An empty error means the file was written; reload then reads it back, so the display
        // follows what was saved.
        const QString error = saveSettings(file(), edited);
        if (error.isEmpty())
            reload(); // what the station uses is what the file says
        return error;
    };
    dialog = new SettingsDialog(settings(), problems(), file(), services, mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
