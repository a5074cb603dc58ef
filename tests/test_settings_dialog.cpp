// The options at work: the settings file handed to the announcement and the display, the
// "Réglages" dialog (bad values shown, save, test button, recordings list) and its two ways in.
#include "StationTestMain.h"
#include "WidgetParts.h"
#include "announce/Announce.h"
#include "platform/services/WavePlayer.h"
#include "ui/LogoMenu.h"
#include "ui/PublicDisplay.h"
#include "ui/RecentCallsStrip.h"
#include "ui/SettingsDialog.h"
#include "ui/StationOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Plays nothing. It only records, in call order, each clip name asked for and each device chosen,
// so a test can compare an announcement's clip sequence and the last device used. The clip bytes
// are ignored.
class Recorder final : public WavePlayer {
public:
    void play(const QString& clipName, QByteArrayView) override { clips << clipName; }
    void useDevice(const QString& name) override { devices << name; }
    QStringList clips;
    QStringList devices;
};

// A station's options on the test's settings file, as the main window holds them.
struct OptionsAtWork {
    // Members are built in declaration order, so player and window exist before settingsInUse is
    // given the player and options is given the window as parent. Both are also destroyed after
    // the objects that point to them.
    explicit OptionsAtWork(const QString& ini)
        : settingsInUse(player, ini), options(settingsInUse, &window) {}

    Recorder player;
    QWidget window;
    SettingsInUse settingsInUse;
    StationOptions options;
};

// Creates or truncates the file and writes the bytes. QFile does not create missing folders, so
// tests that write the settings file first make the appel folder. If the file cannot be opened,
// QVERIFY records the failure and returns from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Collects the text of every row in display order, so a test can index rows or count them.
QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A lab's recordings folder: one good clip and one damaged.
void writeRecordings(const QString& folder) {
    // FA7.wav gets a full clip built by the announce module. FA8.wav gets only its first 20 bytes,
    // a cut-off file that the dialog is expected to refuse.
    const QByteArray good = announce::voiceClip(QStringLiteral("FA7")).toByteArray();
    writeFile(QDir(folder).filePath(QStringLiteral("FA7.wav")), good);
    writeFile(QDir(folder).filePath(QStringLiteral("FA8.wav")), good.left(20));
}

} // namespace

// All slots share one temporary folder for the object's lifetime. init gives each slot a fresh
// path inside it.
class TestSettingsDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString ini;

private slots:
    // QtTest calls init before every test function. Removing the file means each test starts with
    // no settings file, whatever the previous test saved. The appel subfolder does not exist at
    // first, so tests that write the file create it themselves.
    void init() {
        ini = work.filePath(QStringLiteral("appel/appel.ini"));
        QFile::remove(ini);
    }

    // With no file there are no problems to report. The recent-calls strip stays hidden and
    // ignores recorded calls, the announcement uses the default clips on the "default" device, and
    // nothing is written to disk.
    void withoutAFileNothingChanges() {
        OptionsAtWork station(ini);
        PublicDisplay display;
        station.options.attachDisplay(&display);
        QVERIFY(station.options.problems().isEmpty());
        QVERIFY(display.recentCallsStrip().isHidden());
        station.options.recordCall(QStringLiteral("12"), QStringLiteral("BIOCHIMIE"));
        QVERIFY(display.recentCallsStrip().tickets().isEmpty());
        station.options.announcer().announce(305);
        // clipNames(305) is the announce module's own sequence for default settings, so the
        // comparison follows its rule rather than a hand-written list.
        QCOMPARE(station.player.clips, announce::clipNames(305));
        QCOMPARE(station.player.devices.last(), QStringLiteral("default"));
        QVERIFY(!QFile::exists(ini)); // nothing written by itself
    }

    void fileReadAtStart() {
        QDir().mkpath(work.filePath(QStringLiteral("appel")));
        // This file turns on the strip, French with a chime, and the "lab" device. Announcing 7
        // must then give CHIME, TICKET, FR7 in that order.
        writeFile(ini, "[display]\nrecentCalls=true\n[announce]\nlanguage=fr\nchime=true\n"
                       "device=lab\n");
        OptionsAtWork station(ini);
        PublicDisplay display;
        station.options.attachDisplay(&display);
        QVERIFY(!display.recentCallsStrip().isHidden());
        station.options.recordCall(QStringLiteral("12"), QStringLiteral("BIOCHIMIE"));
        QCOMPARE(display.recentCallsStrip().tickets(), QStringList{QStringLiteral("12")});
        station.options.announcer().announce(7);
        QCOMPARE(station.player.clips,
                 (QStringList{QStringLiteral("CHIME"), QStringLiteral("TICKET"),
                              QStringLiteral("FR7")}));
        QCOMPARE(station.player.devices.last(), QStringLiteral("lab"));
    }

    void dialogShowsBadValuesAndSaves() {
        QDir().mkpath(work.filePath(QStringLiteral("appel")));
        // Both values are rejected, which gives two problems. The dialog names each bad key and
        // shows the defaults, Arabe and a lead-in of 0, in those fields.
        writeFile(ini, "[announce]\nlanguage=en\nleadInMs=9000\n");
        OptionsAtWork station(ini);
        PublicDisplay display;
        station.options.attachDisplay(&display);
        QCOMPARE(station.options.problems().size(), 2);
        // QPointer turns null once the dialog is deleted, which is what QTRY_VERIFY(!dialog) polls
        // for after Save.
        QPointer<SettingsDialog> dialog = station.options.openDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Réglages"));
        QVERIFY(!dialog->problems->isHidden());
        QVERIFY(dialog->problems->text().contains(QStringLiteral("announce/language")));
        QVERIFY(dialog->problems->text().contains(QStringLiteral("announce/leadInMs")));
        QCOMPARE(dialog->language->currentText(), QStringLiteral("Arabe")); // the default
        QCOMPARE(dialog->leadIn->value(), 0);

        dialog->recentCalls->setChecked(true);
        dialog->language->setCurrentIndex(
            dialog->language->findText(QStringLiteral("Arabe puis français")));
        dialog->leadIn->setValue(500);
        // After Save the options are expected to re-read the file. The strip then shows, and the
        // announcement changes without a restart.
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        QTRY_VERIFY(!dialog); // closed and deleted

        const LoadedSettings saved = loadSettings(ini);
        QVERIFY(saved.problems.isEmpty());
        QVERIFY(saved.settings.recentCalls);
        QCOMPARE(saved.settings.language, AnnounceLanguage::ArabicThenFrench);
        QCOMPARE(saved.settings.leadInMs, 500);
        QCOMPARE(station.options.settings(), saved.settings); // re-read and applied
        QVERIFY(station.options.problems().isEmpty());
        QVERIFY(!display.recentCallsStrip().isHidden());
        // With a 500 ms lead-in and Arabic then French, 7 is spoken as SILENCE, then TADKIRA and
        // FA7, then TICKET and FR7.
        station.options.announcer().announce(7);
        QCOMPARE(
            station.player.clips,
            (QStringList{QStringLiteral("SILENCE"), QStringLiteral("TADKIRA"),
                         QStringLiteral("FA7"), QStringLiteral("TICKET"), QStringLiteral("FR7")}));
    }

    // The lab's IT writes database/user by hand, and the waiting room's group when the room runs
    // on this computer; a receptionist's save must take back neither.
    void savingKeepsWhatTheDialogDoesNotShow() {
        QDir().mkpath(work.filePath(QStringLiteral("appel")));
        // The file holds keys that have no field in the dialog: database/user and the room group.
        // Saving only a chime change must leave them exactly as written.
        writeFile(ini, "[database]\nuser=POSTE_ACCUEIL\n[room]\nscreen=HDMI-2\nrecentCalls=3\n"
                       "speakDesk=true\n");
        OptionsAtWork station(ini);
        QPointer<SettingsDialog> dialog = station.options.openDialog();
        dialog->chime->setChecked(true);
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        QTRY_VERIFY(!dialog);
        const LoadedSettings saved = loadSettings(ini);
        QVERIFY(saved.settings.chime);
        QCOMPARE(saved.settings.databaseUser, QStringLiteral("POSTE_ACCUEIL"));
        const LoadedRoomSettings room = loadRoomSettings(ini);
        QCOMPARE(room.room, (RoomSettings{QStringLiteral("HDMI-2"), 3, true}));
    }

    // The voice goes to the waiting room only while the room can hear of the calls.
    void roomVoiceRefusedWhileTheRoomCannotHear() {
        // setRoomCheck installs a callback asked before the room is accepted as the voice's
        // destination. A non-empty answer refuses the save and is shown as the reason; an empty
        // answer lets the save go ahead. asked counts the calls.
        OptionsAtWork station(ini);
        QString why = QStringLiteral("La table des appels TIRVO_APPELS n'existe pas.");
        int asked = 0;
        // The lambda captures why by reference, so clearing it later changes the answer without
        // installing a new check.
        station.options.setRoomCheck([&] {
            ++asked;
            return why;
        });
        QPointer<SettingsDialog> dialog = station.options.openDialog();
        QCOMPARE(dialog->where->currentText(), QStringLiteral("ce poste"));
        dialog->where->setCurrentIndex(
            dialog->where->findText(QStringLiteral("écran de la salle d'attente")));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        // A refused save keeps the dialog open, writes no file and leaves the station on its own
        // voice.
        QVERIFY(dialog);
        QCOMPARE(dialog->problems->text(),
                 QStringLiteral("Réglages non enregistrés. « Voix : écran de la salle d'attente » "
                                "refusé. La table des appels TIRVO_APPELS n'existe pas."));
        QVERIFY(!QFile::exists(ini));
        QCOMPARE(station.options.settings().where, AnnounceWhere::Station);

        why.clear(); // the table was made
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(loadSettings(ini).settings.where, AnnounceWhere::Room);
        QCOMPARE(station.options.settings().where, AnnounceWhere::Room);
        // Each of the two saves that chose the room asked once: one refusal, then one acceptance.
        QCOMPARE(asked, 2);

        // Back to the station's own voice: nothing to ask.
        dialog = station.options.openDialog();
        QCOMPARE(dialog->where->currentText(), QStringLiteral("écran de la salle d'attente"));
        dialog->where->setCurrentIndex(dialog->where->findText(QStringLiteral("ce poste")));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        QTRY_VERIFY(!dialog);
        // Choosing "ce poste" does not call the check, so the count stays at 2.
        QCOMPARE(asked, 2);
        QCOMPARE(station.options.settings().where, AnnounceWhere::Station);
    }

    // Cancel closes and deletes the dialog. The ticked chime is dropped, no file appears, and the
    // settings still equal a default-constructed StationSettings.
    void cancelKeepsEverything() {
        OptionsAtWork station(ini);
        QPointer<SettingsDialog> dialog = station.options.openDialog();
        dialog->chime->setChecked(true);
        dialog->buttons->button(QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(!dialog);
        QVERIFY(!QFile::exists(ini));
        QCOMPARE(station.options.settings(), StationSettings());
    }

    void savingFailsAndTheDialogStays() {
        // A folder at the file's path makes the write fail. Save must then keep the dialog visible
        // and report the failure.
        QVERIFY(QDir().mkpath(ini)); // a folder where the file should be
        OptionsAtWork station(ini);
        QPointer<SettingsDialog> dialog = station.options.openDialog();
        dialog->buttons->button(QDialogButtonBox::Save)->click();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->problems->text().startsWith(QStringLiteral("Réglages non enregistrés.")));
        dialog->close();
        // QFile::remove in init cannot delete a folder. Without this line, later tests would find
        // a folder where their settings file should be.
        QDir(ini).removeRecursively();
    }

    // The test button speaks a sample using the dialog's unsaved values: chime, French and the
    // typed device. It must not change the station's own announcer.
    void testButtonSpeaksWithTheDialogsSettings() {
        OptionsAtWork station(ini);
        SettingsDialog* dialog = station.options.openDialog();
        dialog->chime->setChecked(true);
        dialog->language->setCurrentIndex(dialog->language->findText(QStringLiteral("Français")));
        dialog->device->setCurrentText(QStringLiteral("hdmi:CARD=PCH,DEV=0"));
        dialog->testButton->click();
        QCOMPARE(dialog->sample->text(), QStringLiteral("Ticket 123"));
        // The sample 123 is spoken in French as FR100 then FR23, after the chime and TICKET.
        QCOMPARE(station.player.clips,
                 (QStringList{QStringLiteral("CHIME"), QStringLiteral("TICKET"),
                              QStringLiteral("FR100"), QStringLiteral("FR23")}));
        QVERIFY(station.player.devices.contains(QStringLiteral("hdmi:CARD=PCH,DEV=0")));
        // The station itself still speaks as its file says.
        station.player.clips.clear();
        station.options.announcer().announce(123);
        QCOMPARE(station.player.clips, announce::clipNames(123));
        // The device chosen for the sample did not stay with the station's announcer, which still
        // uses "default".
        QCOMPARE(station.player.devices.last(), QStringLiteral("default"));
        dialog->close();
    }

    // The list stays empty until a folder is entered. Each .wav is then listed with its verdict:
    // FA7.wav used, FA8.wav refused in favour of the built-in voice. A missing folder must show
    // "introuvable" in the first row.
    void dialogListsTheRecordings() {
        QTemporaryDir folder;
        writeRecordings(folder.path());
        OptionsAtWork station(ini);
        SettingsDialog* dialog = station.options.openDialog();
        QCOMPARE(dialog->recordingFiles->count(), 0);
        dialog->recordings->setText(folder.path());
        // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand to
        // make the dialog read the folder.
        emit dialog->recordings->editingFinished();
        const QStringList listed = items(dialog->recordingFiles);
        QCOMPARE(listed.size(), 2);
        QVERIFY(listed[0].startsWith(QStringLiteral("FA7.wav : utilisé")));
        QVERIFY(listed[1].startsWith(QStringLiteral("FA8.wav : refusé")));
        QVERIFY(listed[1].contains(QStringLiteral("voix intégrée")));
        dialog->recordings->setText(folder.filePath(QStringLiteral("missing")));
        emit dialog->recordings->editingFinished();
        QVERIFY(items(dialog->recordingFiles).first().contains(QStringLiteral("introuvable")));
        dialog->close();
    }

    // Both ways in installed by installLogoMenu must open the dialog: the Ctrl+Alt+R shortcut on
    // the window and the logo's context menu.
    void shortcutAndLogoMenuOpenTheDialog() {
        OptionsAtWork station(ini);
        QWidget& window = station.window;
        auto* logo = new QLabel(QStringLiteral("logo"), &window);
        logo->setGeometry(0, 0, 70, 45);
        window.resize(400, 300);
        installLogoMenu(&window, logo,
                        {{QStringLiteral("Réglages…"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
                          [&station] { station.options.openDialog(); }}});
        window.show();
        window.activateWindow();
        // The shortcut only reaches an active window, so the key is sent after activation is
        // confirmed.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        // The dialog is expected among the window's children, since the options were given the
        // window as parent.
        QPointer<SettingsDialog> dialog = window.findChild<SettingsDialog*>();
        QVERIFY(dialog);
        dialog->close();
        QTRY_VERIFY(!dialog);

        // Queued with a zero timer so that it runs while the menu is showing, when the menu is the
        // active popup. It triggers the first action and closes the menu.
        QTimer::singleShot(0, this, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("Réglages…"));
            menu->actions().first()->trigger();
            menu->close();
        });
        emit logo->customContextMenuRequested(QPoint(10, 10));
        // The menu's action must have opened a second dialog, again as a child of the window.
        QVERIFY(window.findChild<SettingsDialog*>());
    }

    // Not a check: the dialog as drawn, for a look by eye.
    void saveScreenshot() {
        // The slot skips unless the variable names a path. The folder is entered and the sample
        // spoken first, so the picture shows a filled list and sample text. The dialog is grabbed
        // only once it is exposed.
        const QByteArray path = qgetenv("SETTINGS_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set SETTINGS_SCREENSHOT to a .png path to get a picture");
        QTemporaryDir folder;
        writeRecordings(folder.path());
        OptionsAtWork station(ini);
        SettingsDialog* dialog = station.options.openDialog();
        dialog->recordings->setText(folder.path());
        emit dialog->recordings->editingFinished();
        dialog->testButton->click();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->grab().save(QString::fromLocal8Bit(path)));
        dialog->close();
    }
};

STATION_TEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
