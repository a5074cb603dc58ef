// The date editor's drop-down calendar speaks French whatever the system's language.
#include "platform/widgets/DateEdit.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void calendarNamesMonthsAndDaysInFrench() {
        DateEdit edit;
        edit.setDate(QDate(2026, 3, 9));
        edit.showPopup();
        QCalendarWidget* calendar = edit.calendar();
        const auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("mars"));

        // The header row of the month grid, as drawn: the week starts on Monday.
        const QTableView* grid = calendar->findChild<QTableView*>("qt_calendar_calendarview");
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
};

QTEST_MAIN(TestDateEdit)
#include "test_dateedit.moc"
