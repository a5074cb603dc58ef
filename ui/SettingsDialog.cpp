/*
 * Builds the settings dialog around a copy of the station's settings: three group boxes of
 * controls, a red line for problems with the settings file, the file's name, and the save and
 * cancel buttons. All contact with the station goes through the Services callbacks. Any of them
 * may be empty: then no screens or devices are listed, the test speaks nothing, and a save counts
 * as done. settings() reads the controls back over the opened copy, so the test and the save both
 * see what the dialog shows at that moment. The recordings list is refreshed at the end of
 * construction, when the folder field finishes editing, and after a folder is browsed.
 */
#include "ui/SettingsDialog.h"

#include "announce/Announce.h"
#include "announce/Recordings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Shown for an empty screen setting; settings() maps it back to an empty text.
const QString automaticScreen = QStringLiteral("(automatique)");

// An editable list of choices that also keeps a value it does not list (a screen unplugged for
// now, a device ALSA does not name).
QComboBox* choices(QWidget* parent, QStringList items, const QString& current) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // An unlisted current value is put first so that it appears among the choices, and an empty
    // current adds nothing. For example, items {a, b} with current c give c, a, b.
    if (!current.isEmpty() && !items.contains(current))
        items.prepend(current);
    box->addItems(items);
    box->setCurrentText(current);
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(const StationSettings& current, const QStringList& fileProblems,
                               const QString& fileName, Services station, QWidget* parent)
    : QDialog(parent), services(std::move(station)), opened(current) {
    setWindowTitle(QStringLiteral("Réglages"));
    setMinimumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->addWidget(createDisplayBox(current));
    column->addWidget(createAnnounceBox(current));
    column->addWidget(createRecordingsBox(current));

    problems = new QLabel(this);
    problems->setWordWrap(true);
    problems->setStyleSheet(QStringLiteral("color: #b00000"));
    problems->setText(fileProblems.join(QLatin1Char('\n')));
    // With no file problems the label stays hidden until a failed save shows it.
    problems->setVisible(!fileProblems.isEmpty());
    column->addWidget(problems);

    auto* filePlace = new QLabel(QStringLiteral("Fichier : %1").arg(fileName), this);
    filePlace->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filePlace->setWordWrap(true);
    column->addWidget(filePlace);

    buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Enregistrer"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::saveAndClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // This runs last because it needs the recordings field and list that createRecordingsBox made.
    checkRecordings();
}

QWidget* SettingsDialog::createDisplayBox(const StationSettings& current) {
    auto* box = new QGroupBox(QStringLiteral("Écran public"), this);
    auto* form = new QFormLayout(box);
    recentCalls = new QCheckBox(QStringLiteral("Afficher les 4 derniers appels"), box);
    recentCalls->setChecked(current.recentCalls);
    form->addRow(recentCalls);
    // With no screens service, the automatic entry is the only choice.
    const QStringList names = services.screens ? services.screens() : QStringList();
    screen = choices(box, QStringList{automaticScreen} + names,
                     current.screen.isEmpty() ? automaticScreen : current.screen);
    form->addRow(QStringLiteral("Écran :"), screen);
    return box;
}

QWidget* SettingsDialog::createAnnounceBox(const StationSettings& current) {
    auto* box = new QGroupBox(QStringLiteral("Annonce"), this);
    auto* form = new QFormLayout(box);
    language = new QComboBox(box);
    language->addItem(QStringLiteral("Arabe"), int(AnnounceLanguage::Arabic));
    language->addItem(QStringLiteral("Français"), int(AnnounceLanguage::French));
    language->addItem(QStringLiteral("Arabe puis français"),
                      int(AnnounceLanguage::ArabicThenFrench));
    // The language is selected by its stored enum value, not by position, so the order of the
    // items does not matter.
    language->setCurrentIndex(language->findData(int(current.language)));
    form->addRow(QStringLiteral("Langue :"), language);
    where = new QComboBox(box);
    where->addItem(QStringLiteral("ce poste"), int(AnnounceWhere::Station));
    where->addItem(QStringLiteral("écran de la salle d'attente"), int(AnnounceWhere::Room));
    where->setCurrentIndex(where->findData(int(current.where)));
    where->setToolTip(QStringLiteral("Avec l'écran de la salle, ce poste ne joue aucun son : "
                                     "appel-salle annonce ses appels"));
    form->addRow(QStringLiteral("Voix :"), where);
    chime = new QCheckBox(QStringLiteral("Carillon avant le numéro"), box);
    chime->setChecked(current.chime);
    form->addRow(chime);
    leadIn = new QSpinBox(box);
    // The range is 0 to maxLeadInMs, and QSpinBox clamps a stored value outside it.
    leadIn->setRange(0, StationSettings::maxLeadInMs);
    leadIn->setSingleStep(100);
    leadIn->setSuffix(QStringLiteral(" ms"));
    leadIn->setValue(current.leadInMs);
    leadIn->setToolTip(QStringLiteral("Silence avant le premier son, pour les téléviseurs qui "
                                      "allument leur son avec retard"));
    form->addRow(QStringLiteral("Silence au début :"), leadIn);
    const QStringList devices = services.devices ? services.devices() : QStringList();
    // No entry is added for the default device: an empty setting shows an empty field, which
    // settings() saves as "default".
    device = choices(box, devices, current.device);
    form->addRow(QStringLiteral("Sortie son :"), device);
    testButton = new QPushButton(QStringLiteral("Tester l'annonce"), box);
    sample = new QLabel(box);
    sample->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold"));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(testButton);
    testRow->addWidget(sample, 1);
    form->addRow(testRow);
    connect(testButton, &QPushButton::clicked, this, &SettingsDialog::testAnnouncement);
    return box;
}

QWidget* SettingsDialog::createRecordingsBox(const StationSettings& current) {
    auto* box = new QGroupBox(QStringLiteral("Enregistrements du laboratoire"), this);
    auto* column = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    recordings = new QLineEdit(current.recordings, box);
    recordings->setPlaceholderText(QStringLiteral("aucun : voix intégrées"));
    browse = new QPushButton(QStringLiteral("Parcourir…"), box);
    row->addWidget(recordings, 1);
    row->addWidget(browse);
    column->addLayout(row);
    recordingFiles = new QListWidget(box);
    recordingFiles->setMinimumHeight(100);
    column->addWidget(recordingFiles);
    // editingFinished fires on Return or when focus leaves the field, so the folder is not
    // reloaded on each keystroke.
    connect(recordings, &QLineEdit::editingFinished, this, &SettingsDialog::checkRecordings);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Dossier des enregistrements"), recordings->text());
        // A cancelled folder choice returns an empty text, and the field keeps its folder.
        if (folder.isEmpty())
            return;
        recordings->setText(folder);
        checkRecordings();
    });
    return box;
}

StationSettings SettingsDialog::settings() const {
    // Starting from the opened copy keeps the keys that have no control, such as the database and
    // user ones.
    StationSettings s = opened;
    s.recentCalls = recentCalls->isChecked();
    const QString screenName = screen->currentText().trimmed();
    // Only trimmed text equal to the automatic entry is saved as empty. Any other text, typed or
    // chosen, is saved as it is.
    s.screen = screenName == automaticScreen ? QString() : screenName;
    s.language = AnnounceLanguage(language->currentData().toInt());
    s.where = AnnounceWhere(where->currentData().toInt());
    s.chime = chime->isChecked();
    s.leadInMs = leadIn->value();
    s.recordings = recordings->text().trimmed();
    const QString deviceName = device->currentText().trimmed();
    // An empty or spaces-only device field is saved as "default".
    s.device = deviceName.isEmpty() ? QStringLiteral("default") : deviceName;
    return s;
}

void SettingsDialog::saveAndClose() {
    // Without a save service the error is empty, so the dialog accepts.
    const QString error = services.save ? services.save(settings()) : QString();
    if (error.isEmpty()) {
        accept();
        return;
    }
    // The failure text replaces any file problems shown at opening, and the dialog stays open for
    // another try.
    problems->setText(QStringLiteral("Réglages non enregistrés. ") + error);
    problems->show();
}

// Lists every file of the folder: used, or rejected and why (the embedded clip then speaks).
void SettingsDialog::checkRecordings() {
    // The list is cleared first, so an emptied field leaves it empty instead of showing the
    // previous folder's files.
    recordingFiles->clear();
    const QString folder = recordings->text().trimmed();
    if (folder.isEmpty())
        return;
    const announce::Recordings lab =
        announce::Recordings::load(folder, announce::embeddedClipNames());
    if (!lab.folderProblem().isEmpty())
        recordingFiles->addItem(lab.folderProblem());
    for (const announce::RecordingCheck& check : lab.checks())
        recordingFiles->addItem(
            check.used
                ? QStringLiteral("%1 : utilisé").arg(check.file)
                : QStringLiteral("%1 : refusé, %2 (voix intégrée)").arg(check.file, check.reason));
    // The empty-folder line is added only when there is neither a folder problem nor any file
    // check.
    if (lab.folderProblem().isEmpty() && lab.checks().isEmpty())
        recordingFiles->addItem(QStringLiteral("Le dossier ne contient aucun fichier."));
}

void SettingsDialog::testAnnouncement() {
    sample->setText(QStringLiteral("Ticket %1").arg(sampleTicket));
    sample->repaint(); // on the screen before the sound, which blocks the window
    // The test uses the controls as they stand, whether or not they have been saved.
    if (services.testAnnouncement)
        services.testAnnouncement(settings());
}
