/*
 * Loads the settings file once at construction, applies it to the announcer and writes each
 * settings problem, a folder problem and each refused recording to the error output; reload reads
 * and applies again without printing. Members are initialised in declaration order, so the
 * settings are loaded before the announcer is built from the player, and applied to it in the
 * body.
 */
#include "station/SettingsInUse.h"

#include <cstdio>

SettingsInUse::SettingsInUse(WavePlayer& player, const QString& settingsFile)
    : sound(player), fileName(settingsFile.isEmpty() ? defaultSettingsFile() : settingsFile),
      current(loadSettings(fileName)), speaker(player) {
    speaker.apply(current.settings, false);
    // Said once at start for whoever reads the journal; the dialog shows the same.
    for (const QString& problem : current.problems)
        std::fprintf(stderr, "appel: %s\n", problem.toLocal8Bit().constData());
    // The recordings checked here are the ones the apply above left in the announcer.
    const announce::Recordings& lab = speaker.recordings();
    if (!lab.folderProblem().isEmpty())
        std::fprintf(stderr, "appel: %s\n", lab.folderProblem().toLocal8Bit().constData());
    for (const announce::RecordingCheck& check : lab.checks())
        if (!check.used)
            std::fprintf(stderr, "appel: enregistrement %s refusé : %s\n",
                         check.file.toLocal8Bit().constData(),
                         check.reason.toLocal8Bit().constData());
}

void SettingsInUse::reload() {
    current = loadSettings(fileName);
    speaker.apply(current.settings, true);
}
