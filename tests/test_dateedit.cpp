#include "StationTestMain.h"
#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

class TestDateEdit : public QObject {
    Q_OBJECT
private slots:
    // The date editor as a window is torn down: its field loses the focus while the editor is
    // half destroyed and must not take the typed text then.
    void destroyedEditorTakesNoTypedText_data();
    void destroyedEditorTakesNoTypedText();
    // The drop-down calendar speaks French whatever the system's language.
    void calendarNamesMonthsAndDaysInFrench();
    void cleanup() { QLocale::setDefault(QLocale::system()); }
};

void TestDateEdit::destroyedEditorTakesNoTypedText_data() {
    QTest::addColumn<bool>("withParentWindow");
    QTest::addColumn<bool>("windowDestroyed");
    QTest::newRow("window destroyed") << true << true;
    QTest::newRow("editor deleted from its window") << true << false;
    QTest::newRow("editor alone") << false << false;
}

void TestDateEdit::destroyedEditorTakesNoTypedText() {
    QFETCH(bool, withParentWindow);
    QFETCH(bool, windowDestroyed);
    auto window = std::make_unique<QWidget>();
    auto* editor = new DateEdit(withParentWindow ? window.get() : nullptr);
    QWidget* shown = withParentWindow ? window.get() : editor;
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    editor->editor()->setFocus();
    QTRY_VERIFY(editor->editor()->hasFocus());
    QTest::keyClicks(editor->editor(), QStringLiteral("02032026"));

    int changes = 0;
    connect(editor, &DateEdit::valueChanged, this, [&changes] { ++changes; });
    connect(editor, &DateEdit::closeUp, this, [&changes] { ++changes; });
    if (windowDestroyed)
        window.reset();
    else
        delete editor;
    QCOMPARE(changes, 0);
}

void TestDateEdit::calendarNamesMonthsAndDaysInFrench() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DateEdit edit;
    edit.setDate(QDate(2026, 3, 9));
    edit.showPopup();
    QCalendarWidget* calendar = edit.calendar();
    const auto* month =
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("mars"));

    // The header row of the month grid, as drawn: the week starts on Monday.
    const QTableView* grid =
        calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(grid);
    const QAbstractItemModel* days = grid->model();
    QStringList header;
    for (int column = 0; column < days->columnCount(); ++column)
        header << days->data(days->index(0, column)).toString();
    header.removeAll(QString()); // the corner above the week numbers
    QCOMPARE(header.size(), 7);
    QCOMPARE(header.first(), QLocale(QLocale::French).dayName(1, QLocale::ShortFormat));
    QCOMPARE(header.last(), QLocale(QLocale::French).dayName(7, QLocale::ShortFormat));
    QVERIFY(header.first().startsWith(QStringLiteral("lun")));
    edit.closePopup();
}

STATION_TEST_MAIN(TestDateEdit)
#include "test_dateedit.moc"
