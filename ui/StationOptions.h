#pragma once

#include "announce/Announcer.h"
#include "platform/services/StationSettings.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class QWidget;
class SettingsDialog;
class TFAfficher_Numero;
class WavePlayer;

// The station's options at work: reads the settings file, hands the settings to the
// announcement and to the public display, and opens the "Réglages" dialog. With no settings file
// everything behaves as without options.
class StationOptions : public QObject {
    Q_OBJECT
public:
    // An empty file name: the user's appel/appel.ini.
    StationOptions(WavePlayer& player, const QString& settingsFile, QWidget* mainWindow);

    announce::Announcer& announcer() { return speaker; }
    const StationSettings& settings() const { return current.settings; }
    const QStringList& problems() const { return current.problems; }
    const QString& file() const { return fileName; }

    // The public display: its recent-calls strip and its screen follow the settings.
    void attachDisplay(TFAfficher_Numero* display);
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
    void apply(bool reloadRecordings);

    WavePlayer& player;
    QWidget* mainWindow;
    QString fileName;
    LoadedSettings current;
    announce::Announcer speaker;
    TFAfficher_Numero* display = nullptr;
    QPointer<SettingsDialog> dialog;
    std::function<QString()> roomCheck;
};
