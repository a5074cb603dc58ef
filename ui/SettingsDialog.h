#pragma once

#include "platform/services/StationSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace announce {
class Recordings;
}

// "Réglages": the station's options, for the lab's IT or the receptionist. It edits a copy of
// the settings and hands it to the station's save when "Enregistrer" is pressed.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog asks of the station.
    struct Services {
        std::function<QStringList()> devices; // the ALSA playback devices
        std::function<QStringList()> screens; // the connected screens' names
        // Speaks the sample ticket with the settings as they stand in the dialog.
        std::function<void(const StationSettings&)> testAnnouncement;
        // Writes the settings; returns why it failed, or an empty text. The dialog stays open
        // on a failure.
        std::function<QString(const StationSettings&)> save;
    };

    SettingsDialog(const StationSettings& current, const QStringList& fileProblems,
                   const QString& fileName, Services station, QWidget* parent = nullptr);

    // The settings as the controls show them; the keys it has no control for (database/user)
    // as they were.
    StationSettings settings() const;

    static constexpr int sampleTicket = 123;

    QCheckBox* recentCalls = nullptr;
    QComboBox* screen = nullptr;
    QComboBox* language = nullptr;
    QCheckBox* chime = nullptr;
    QSpinBox* leadIn = nullptr;
    QLineEdit* recordings = nullptr;
    QPushButton* browse = nullptr;
    QListWidget* recordingFiles = nullptr;
    QComboBox* device = nullptr;
    QComboBox* where = nullptr;
    QPushButton* testButton = nullptr;
    QLabel* sample = nullptr;
    QLabel* problems = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    QWidget* createDisplayBox(const StationSettings& current);
    QWidget* createAnnounceBox(const StationSettings& current);
    QWidget* createRecordingsBox(const StationSettings& current);
    void checkRecordings();
    void testAnnouncement();
    void saveAndClose();

    Services services;
    StationSettings opened;
};
