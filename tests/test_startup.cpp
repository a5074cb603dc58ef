/*
 * Tests the main window's delayed start. Each test builds its own window over a temporary folder
 * or a seeded test database and writes a station file there. The start is then driven by running
 * the start timer's slot through the event loop or by clicking the refresh button. A start that
 * reads the file and connects ends Ready with a board of patient rows; any failing step leaves the
 * station Inert with a message. An ExceptionRoute is made before the start runs so that thrown
 * errors end in the window's message. Other tests check the status bar, the layout, the first show
 * and the logo menu.
 */
#include "StationFixture.h"
#include "StationTestMain.h"
#include "TestDatabase.h"
#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TileControl.h"
#include "store/Connection.h"
#include "ui/MainWindow.h"
#include "ui/StatisticsWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The day the date field must show, at midnight, after a good start.
const QDate workingDay(2026, 3, 2);

// Runs the start timer's handler from the message loop, as the timer does, so that an exception
// reaches the application's handler.
void fireStartTimer(MainWindow& window) {
    // processEvents returns once the posted call has run, so every check after fireStartTimer sees
    // the finished start rather than a pending one.
    QMetaObject::invokeMethod(&window, &MainWindow::startStation, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

} // namespace

// QtTest runs each private slot as a test function in declaration order; a slot ending in _data
// supplies the rows for the slot of the same name.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void reachesReadyOnAGoodStationFile();
    void staysInertWhenAStepFails_data();
    void staysInertWhenAStepFails();
    void refreshRetriesTheStartUntilReady();
    void startTimerIsArmedForOneSecond();
    void f9RebuildsWhateverChildHasTheFocus();
    void typedDateIsNotTheBoardsUntilApplied();
    void statusBarTexts();
    void layoutOfTheMainWindow();
    void firstShowCentresOnThePrimaryScreenWithTheDateFocused();
    void refreshBeforeTheStartTimerRunsTheStartOnce();
    void logoMenuOpensSettingsAndStatistics();
};

// The name line keeps its spaces while the database line is padded on both sides: the start must
// connect anyway and show "  Accueil 2  " untrimmed in panel 4.
void TestStartup::reachesReadyOnAGoodStationFile() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(),
                     {QStringLiteral("poste"), QStringLiteral("  Accueil 2  "), QStringLiteral(""),
                      QStringLiteral("  ") + db.location() + QStringLiteral(" ")});
    MainWindow window(environmentIn(db.folder()));
    ExceptionRoute route(window);
    // Construction only arms the timer; nothing is read until it fires.
    QCOMPARE(window.station().startState(), Station::StartState::WaitingForStart);
    fireStartTimer(window);
    QCOMPARE(window.station().startState(), Station::StartState::Ready);
    QVERIFY(window.station().connection().isOpen());
    QVERIFY(window.station().connection().autoCommit());
    QCOMPARE(part<StatusBar>(window, "statusBar")->panelText(4), QStringLiteral("  Accueil 2  "));
    QCOMPARE(part<DateEdit>(window, "dateEdit")->value(), QDateTime(workingDay, QTime(0, 0)));
    // small_morning.sql holds three visits for the working day, hence the count of 3.
    QVERIFY(window.station().board().patientRows().has_value());
    QCOMPARE(window.station().board().patientRows()->count(), 3);
    QVERIFY(window.message().isEmpty());
    // Once the start has run, the timer must no longer be pending, so it cannot start the station
    // a second time.
    QVERIFY(!part<QTimer>(window, "startDelay")->isActive());
}

// Each row gives the station file's lines, whether the file is written at all, and whether the
// connection should still be open once the start has failed.
void TestStartup::staysInertWhenAStepFails_data() {
    QTest::addColumn<QStringList>("station");
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<bool>("connects");
    QTest::newRow("no station file") << QStringList{} << false << false;
    QTest::newRow("empty station file") << QStringList{} << true << false;
    QTest::newRow("three lines") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("c")}
                                 << true << false;
    QTest::newRow("empty database line") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                        QStringLiteral("c"), QStringLiteral("  ")}
                                         << true << false;
    QTest::newRow("wrong path") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c"),
                                               QStringLiteral("/no/such/base.fdb")}
                                << true << false;
    // The database line names a server address that cannot be reached, so the connection fails
    // before any query.
    QTest::newRow("unreachable server")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("127.0.0.1/1:/tmp/base.fdb")}
        << true << false;
    // @EMPTY@ is replaced in the test by the location of a database made without the calls list,
    // so connecting succeeds and only the first query fails.
    QTest::newRow("table missing: connected, query fails")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("@EMPTY@")}
        << true << true;
}

void TestStartup::staysInertWhenAStepFails() {
    QFETCH(QStringList, station);
    QFETCH(bool, writeFile);
    QFETCH(bool, connects);
    // A database with no scripts; only its location is used, for the @EMPTY@ row.
    TestDatabase empty({}, false, QStringLiteral("UTF8"), TestDatabase::CallList::Absent);
    // A folder of its own, so the "no station file" row really has none.
    QTemporaryDir folder;
    // The data function runs before this database exists, so its location can only be put in here.
    for (QString& line : station)
        line.replace(QStringLiteral("@EMPTY@"), empty.location());
    if (writeFile)
        writeStationFile(folder.path(), station);

    MainWindow window(environmentIn(folder.path()));
    ExceptionRoute route(window);
    fireStartTimer(window);
    QCOMPARE(window.station().startState(), Station::StartState::Inert);
    // connects is true only in the last row: a failure after connecting leaves the link open.
    QCOMPARE(window.station().connection().isOpen(), connects);
    QVERIFY(!window.message().isEmpty());
    // The station name panel and the date field are filled only when the connection succeeded, so
    // both stay empty exactly when connects is false.
    QCOMPARE(part<StatusBar>(window, "statusBar")->panelText(4).isEmpty(), !connects);
    QCOMPARE(part<DateEdit>(window, "dateEdit")->isEmpty(), !connects);
    QVERIFY(!window.station().board().patientRows().has_value());
}

// The database folder has no station file at first, so the timer's start fails and leaves the
// station Inert.
void TestStartup::refreshRetriesTheStartUntilReady() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    MainWindow window(environmentIn(db.folder()));
    ExceptionRoute route(window);
    fireStartTimer(window);
    QCOMPARE(window.station().startState(), Station::StartState::Inert);

    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                   QStringLiteral(""), db.location()});
    // The refresh button runs the start again and now finds the file.
    QTest::mouseClick(part<QPushButton>(window, "refreshButton"), Qt::LeftButton);
    QCOMPARE(window.station().startState(), Station::StartState::Ready);
    QVERIFY(window.message().isEmpty());

    // A link that broke is made again by the next refresh.
    window.station().connection().markLost();
    QTest::mouseClick(part<QPushButton>(window, "refreshButton"), Qt::LeftButton);
    QVERIFY(window.station().connection().isOpen());
    QCOMPARE(window.station().board().patientRows()->count(), 3);
}

// Nothing runs the event loop here, so the check sees the window just as the constructor left it.
void TestStartup::startTimerIsArmedForOneSecond() {
    QTemporaryDir folder;
    MainWindow window(environmentIn(folder.path()));
    ExceptionRoute route(window);
    QVERIFY(part<QTimer>(window, "startDelay")->isActive());
    QCOMPARE(part<QTimer>(window, "startDelay")->interval(), 1000);
    // No station lines yet: construction does not read the station file.
    QVERIFY(window.station().stationLines().isEmpty());
}

// Each pass adds one visit and presses F9 with the focus on a different widget, so the count goes
// 3, 4, 5, 6.
void TestStartup::f9RebuildsWhateverChildHasTheFocus() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                   QStringLiteral(""), db.location()});
    MainWindow window(environmentIn(db.folder()));
    ExceptionRoute route(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fireStartTimer(window);
    QCOMPARE(window.station().board().patientRows()->count(), 3);
    // The focus where the receptionist leaves it: the date field (as after the start), the
    // refresh button, nowhere.
    QWidget* const focused[] = {part<DateEdit>(window, "dateEdit")->editor(),
                                part<QPushButton>(window, "refreshButton"), &window};
    int rows = 3;
    for (QWidget* widget : focused) {
        // With rows at 3 the id is 13 and the visit number '02/03/2026013'; each pass uses the
        // next id, so no two inserted rows share an id.
        db.execute(QStringLiteral("insert into LISTE_TIRVO values (%1, '02/03/20260%1', '%1', "
                                  "'Dupré', 'Noémie', '2026-03-02', null, 'F', null, 1, 'COAG', 2)")
                       .arg(10 + rows));
        // The key goes to the widget that has the focus, so F9 must work whichever of them it is.
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_F9);
        QCOMPARE(window.station().board().patientRows()->count(), ++rows);
    }
}

// A date typed in the field (Return included) is not the board's until the calendar, the refresh
// button or F9 applies it: the automatic rebuilds in between follow the date applied last.
void TestStartup::typedDateIsNotTheBoardsUntilApplied() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                   QStringLiteral(""), db.location()});
    MainWindow window(environmentIn(db.folder()));
    ExceptionRoute route(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fireStartTimer(window);
    QCOMPARE(window.station().board().patientRows()->count(), 3);
    auto* field = part<DateEdit>(window, "dateEdit");
    field->editor()->setFocus();
    field->editor()->selectAll();
    // Typed over the selected text as day, month and year, giving 12 December 2026.
    QTest::keyClicks(field->editor(), QStringLiteral("12122026"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    QCOMPARE(field->date(), QDate(2026, 12, 12));
    // An automatic rebuild still uses the working day applied at start, so the count stays at 3.
    window.station().live().requestRebuild();
    QCOMPARE(window.station().board().patientRows()->count(), 3);
    // F9 applies the typed date; no visit falls on 12 December, so the board is empty.
    QTest::keyClick(field->editor(), Qt::Key_F9);
    QCOMPARE(window.station().board().patientRows()->count(), 0);
}

void TestStartup::statusBarTexts() {
    QTemporaryDir folder;
    MainWindow window(environmentIn(folder.path()));
    ExceptionRoute route(window);
    // Panels 4, 6 and 7 start empty; panel 4 is where a good start puts the station's name.
    const QStringList fixed = {QStringLiteral("Utilisateur"),
                               QStringLiteral("Admin"),
                               QStringLiteral("Poste de Travail "),
                               QStringLiteral("SERVEUR"),
                               QStringLiteral(""),
                               QStringLiteral("IP"),
                               QStringLiteral(""),
                               QStringLiteral("")};
    // The eight widths add up to 610 pixels.
    const QList<int> widths = {60, 80, 100, 80, 100, 20, 120, 50};
    QCOMPARE(part<StatusBar>(window, "statusBar")->panelCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(part<StatusBar>(window, "statusBar")->panelText(i), fixed.at(i));
        QCOMPARE(part<StatusBar>(window, "statusBar")->panel(i).width, widths.at(i));
    }
    // The station's name is not cut while the bar has room for it.
    window.show();
    StatusBar* bar = part<StatusBar>(window, "statusBar");
    const QString name = QStringLiteral("Poste d'appel du laboratoire central");
    bar->setPanelText(4, name);
    // shownText equal to the full name means no part was cut.
    QCOMPARE(bar->shownText(4), name);
}

// Every size here is checked right after show, before any resize.
void TestStartup::layoutOfTheMainWindow() {
    QTemporaryDir folder;
    MainWindow window(environmentIn(folder.path()));
    ExceptionRoute route(window);
    window.show();
    QCOMPARE(window.size(), QSize(954, 606));
    QCOMPARE(part<TileControl>(window, "patientTiles")->size(), QSize(730, 550));
    QCOMPARE(part<TileControl>(window, "analysisTiles")->size(), QSize(141, 479));
    QCOMPARE(part<QWidget>(window, "headerPanel")->height(), 37);
    QCOMPARE(part<StatusBar>(window, "statusBar")->height(), 19);
    QCOMPARE(part<QWidget>(window, "rightBar")->width(), 75);
    QCOMPARE(part<QWidget>(window, "analysisColumn")->width(), 141);
    QCOMPARE(part<QPushButton>(window, "refreshButton")->width(), 570);
    QCOMPARE(part<QPushButton>(window, "refreshButton")->text(),
             QStringLiteral("Mettre à jour la liste des patients ( F9 )"));
    QCOMPARE(part<QToolButton>(window, "validatePatientButton")->text(),
             QStringLiteral("Valider Patient"));
    QCOMPARE(part<QToolButton>(window, "reviewButton")->text(),
             QStringLiteral("Liste des\nTirvos"));
    QCOMPARE(part<QToolButton>(window, "displayButton")->text(), QStringLiteral("2eme\nEcran"));
    QCOMPARE(part<QToolButton>(window, "recallButton")->toolTip(), QStringLiteral("2eme\nEcran"));
    QCOMPARE(part<QToolButton>(window, "closeButton")->text(), QStringLiteral("Quitter"));
    // The date field sits right above the analysis column.
    QCOMPARE(part<DateEdit>(window, "dateEdit")->mapTo(&window, QPoint()).x(),
             part<QWidget>(window, "analysisColumn")->mapTo(&window, QPoint()).x());
    // The call state starts with placeholders and the display closed.
    QCOMPARE(window.station().callWorkflow().state().ticket, QStringLiteral("0"));
    QCOMPARE(window.station().callWorkflow().state().visit, QStringLiteral("0"));
    QCOMPARE(window.station().callWorkflow().state().analysis, QStringLiteral("0"));
    QVERIFY(!window.station().callWorkflow().state().displayOpen);
    // None of these four buttons can take the keyboard focus.
    for (QToolButton* button :
         {part<QToolButton>(window, "recallButton"), part<QToolButton>(window, "reviewButton"),
          part<QToolButton>(window, "displayButton"), part<QToolButton>(window, "closeButton")})
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    // grab renders the window into a pixmap, so the colours are read without the screen.
    const QImage picture = window.grab().toImage();
    // Three pixels at fixed points pin the window's colours.
    QCOMPARE(picture.pixelColor(1, 1), QColor(0, 126, 153));
    QCOMPARE(picture.pixelColor(100, 300), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(8, 8), QColor(223, 34, 0));

    // Resizing moves the date field with the right edge; the tile areas keep their sizes.
    window.resize(1200, 700);
    // 1200 − 3 − 75 − 141 = 981: the date field keeps the same distance from the right edge, past
    // the right bar (75) and the analysis column (141).
    QCOMPARE(part<DateEdit>(window, "dateEdit")->mapTo(&window, QPoint()).x(), 1200 - 3 - 75 - 141);
    QCOMPARE(part<TileControl>(window, "patientTiles")->size(), QSize(730, 550));
    QCOMPARE(part<TileControl>(window, "analysisTiles")->size(), QSize(141, 479));
    // The status bar stretches with the window: 1194 pixels.
    QCOMPARE(part<StatusBar>(window, "statusBar")->width(), 1200 - 6);
}

// There is no ExceptionRoute here: no start runs, since nothing fires the timer.
void TestStartup::firstShowCentresOnThePrimaryScreenWithTheDateFocused() {
    QTemporaryDir folder;
    MainWindow window(environmentIn(folder.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the width of a frame border, which the window system may add after the show.
    QVERIFY((window.frameGeometry().center() - screen.center()).manhattanLength() <= 4);
    QCOMPARE(QApplication::focusWidget(), part<DateEdit>(window, "dateEdit")->editor());
    // Both icon sizes are set.
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));

    // A later show keeps where the window was left.
    window.hide();
    window.move(screen.topLeft() + QPoint(5, 7));
    const QPoint left = window.pos();
    window.show();
    QCOMPARE(window.pos(), left);
}

// The refresh runs before the timer fires; afterwards the timer's slot must not start the station
// again.
void TestStartup::refreshBeforeTheStartTimerRunsTheStartOnce() {
    TestDatabase db({QStringLiteral("small_morning.sql")});
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"),
                                   QStringLiteral(""), db.location()});
    MainWindow window(environmentIn(db.folder()));
    ExceptionRoute route(window);
    // The click reaches the refresh handler directly, with no event loop running and the timer
    // still pending.
    QTest::mouseClick(part<QPushButton>(window, "refreshButton"), Qt::LeftButton);
    QCOMPARE(window.station().startState(), Station::StartState::Ready);
    // Had the timer run the start again, it would now fail on the broken station file.
    writeStationFile(db.folder(), {QStringLiteral("poste")});
    fireStartTimer(window);
    QCOMPARE(window.station().startState(), Station::StartState::Ready);
    QVERIFY(window.message().isEmpty());
    // The timer is no longer pending once the start has been done.
    QVERIFY(!part<QTimer>(window, "startDelay")->isActive());
}

void TestStartup::logoMenuOpensSettingsAndStatistics() {
    QTemporaryDir folder;
    MainWindow window(environmentIn(folder.path()));
    window.show();
    QStringList captions;
    // The lambda can only run inside an event loop, so captions are filled only if the menu
    // handler runs one while the popup is open.
    QTimer::singleShot(0, this, [&captions] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (const QAction* action : menu->actions())
            captions << action->text();
        // The last action is the statistics entry; close then ends the popup, so the emit below
        // can return.
        menu->actions().last()->trigger();
        menu->close();
    });
    QLabel* logo = part<QLabel>(window, "logoImage");
    // The signal is emitted directly, as a right click on the logo would emit it.
    emit logo->customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(captions, (QStringList{QStringLiteral("Réglages…"), QStringLiteral("Statistiques…")}));
    // The last entry opened the statistics window, a child window of the main window.
    QVERIFY(window.findChild<StatisticsWindow*>());
}

STATION_TEST_MAIN(TestStartup)
#include "test_startup.moc"
