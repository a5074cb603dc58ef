#pragma once

#include "station/SettingsInUse.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class QWidget;
class SettingsDialog;
class PublicDisplay;

// The station's options on screen: hands the settings in use to the public display and opens the
// "Réglages" dialog, whose saving writes the file and reads it back.
class StationOptions : public QObject {
    Q_OBJECT
public:
    StationOptions(SettingsInUse& settings, QWidget* window);

    announce::Announcer& announcer() { return settingsInUse.announcer(); }
    const StationSettings& settings() const { return settingsInUse.settings(); }
    const QStringList& problems() const { return settingsInUse.problems(); }
    const QString& file() const { return settingsInUse.file(); }

    // The public display: its recent-calls strip and its screen follow the settings.
    void attachDisplay(PublicDisplay* display);
    // Before the display is shown: onto its screen.
    void placeDisplay();
    // A new call (not a recall), for the recent-calls strip.
    void recordCall(const QString& ticket, const QString& analysis);

    // Reads the file again and applies it.
    void reload();
    // Opens the dialog (not blocking); saving writes the file and reloads it.
    SettingsDialog* openDialog();
    // Why the waiting room cannot take the voice (French), or an empty text; the dialog does not
    // save announce/where=room while it says why. None: nothing to ask.
    void setRoomCheck(std::function<QString()> check) { roomCheck = std::move(check); }

private:
    // The display follows the settings.
    void applyToDisplay();

    SettingsInUse& settingsInUse;
    QWidget* mainWindow;
    PublicDisplay* display = nullptr;
    QPointer<SettingsDialog> dialog;
    std::function<QString()> roomCheck;
};
