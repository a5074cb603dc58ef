// Qt's own texts, which the station does not write itself, in French: standard buttons, the
// save dialog of the CSV exports, the context menu of a text field.
#include "StationTestMain.h"
#include "platform/services/QtFrench.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestQtFrench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void saveDialog();
    void textFieldMenu();
};

// Installs the French translation once for every test. If installQtFrench returns false, the run
// stops here with the reason instead of failing on English texts later.
void TestQtFrench::initTestCase() {
    QVERIFY2(installQtFrench(*QCoreApplication::instance()),
             "qtbase_fr.qm is missing (package qt6-translations-l10n)");
}

// Each row pairs a QMessageBox standard button with the French text it must carry.
void TestQtFrench::standardButtons_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << QMessageBox::Cancel << "Annuler";
    QTest::newRow("Save") << QMessageBox::Save << "Enregistrer";
    QTest::newRow("Close") << QMessageBox::Close << "Fermer";
    QTest::newRow("Yes") << QMessageBox::Yes << "Oui";
    QTest::newRow("No") << QMessageBox::No << "Non";
}

void TestQtFrench::standardButtons() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    // The box is made with only the button under test, so box.button returns that button rather
    // than null.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Statistiques"), QStringLiteral("…"),
                    button);
    // '&' marks the shortcut letter, so it is removed before comparing, and a text such as "&Oui"
    // compares as "Oui".
    QCOMPARE(box.button(button)->text().remove(u'&'), text);
}

// What QFileDialog::getSaveFileName shows where there is no native dialog.
void TestQtFrench::saveDialog() {
    QFileDialog dialog(nullptr, QStringLiteral("Exporter les appels"), QString(),
                       QStringLiteral("Fichiers CSV (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Forcing the dialog Qt draws itself makes its buttons and labels child widgets that findChild
    // can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton* button : buttons->buttons())
        texts << button->text().remove(u'&');
    // The texts found are joined into the failure message, so a failing run shows what the buttons
    // said.
    QVERIFY2(texts.contains(QStringLiteral("Enregistrer")), qPrintable(texts.join(u',')));
    QVERIFY2(texts.contains(QStringLiteral("Annuler")), qPrintable(texts.join(u',')));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    // The labels are joined and searched as one string, so the label may hold more than these
    // words, such as a colon.
    QVERIFY2(labels.join(u',').contains(QStringLiteral("Nom de fichier")),
             qPrintable(labels.join(u',')));
}

void TestQtFrench::textFieldMenu() {
    QLineEdit field;
    field.setText(QStringLiteral("HÉMATO"));
    // createStandardContextMenu gives the new menu to the caller, and unique_ptr deletes it when
    // the test ends.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->text().remove(u'&').section(u'\t', 0, 0); // without its shortcut
    QVERIFY2(entries.contains(QStringLiteral("Copier")), qPrintable(entries.join(u',')));
    QVERIFY2(entries.contains(QStringLiteral("Coller")), qPrintable(entries.join(u',')));
}

STATION_TEST_MAIN(TestQtFrench)
#include "test_qt_french.moc"
