/*
 * Starts a whole station for tests and gives them the receptionist's view of it. The constructor
 * writes the station file into the database folder and builds the MainWindow with a recording
 * player and an information box that collects texts. It then routes escaping exceptions to the
 * window, attaches a PublicDisplay and queues startStation. The free helpers read tile texts and
 * click tiles at their on-screen position; the member actions find the window's controls by object
 * name and press them. mark() reads the database over a connection of its own.
 */
#include "StationFixture.h"

#include "app/Application.h"
#include "board/CallWorkflow.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

QStringList tickets(const TileControl& patients) {
    QStringList shown;
    for (int i = 0; i < patients.tileCount(); ++i)
        shown << patients.tile(i)->text(tileSlot::ticket);
    return shown;
}

QStringList shownAnalyses(const TileControl& analyses) {
    QStringList shown;
    for (int g = 0; g < analyses.groupCount(); ++g) {
        const TileGroup* group = analyses.group(g);
        // The visibility test sits in the loop condition, so a hidden group adds nothing, while
        // tiles of several visible groups would all be listed.
        for (int i = 0; group->isVisible() && i < group->tileCount(); ++i)
            shown << group->tile(i)->text(tileSlot::analysisType);
    }
    return shown;
}

void clickTile(TileControl& area, Tile* tile) {
    // A real mouse click at the tile's centre, so it goes through the same event handling as the
    // receptionist's.
    QTest::mouseClick(&area, Qt::LeftButton, {}, area.tileRect(tile).center());
}

bool clickAnalysis(TileControl& analyses, const QString& type) {
    for (int i = 0; i < analyses.tileCount(); ++i) {
        Tile* tile = analyses.tile(i);
        if (tile->text(tileSlot::analysisType) == type && tile->group()->isVisible()) {
            clickTile(analyses, tile);
            return true;
        }
    }
    return false;
}

StationEnvironment environmentIn(const QString& folder, QDate today) {
    StationEnvironment environment;
    environment.workingFolder = folder;
    environment.today = [today] { return today; };
    environment.splashPauseMs = 0;
    environment.journalFolder = QDir(folder).filePath(QStringLiteral("journal"));
    return environment;
}

ExceptionRoute::ExceptionRoute(MainWindow& window) {
    StationApplication::instance()->setExceptionHandler(
        [&window](QObject* sender, const std::exception& error) {
            window.handleException(sender, error);
        });
}

ExceptionRoute::~ExceptionRoute() {
    StationApplication::instance()->setExceptionHandler({});
}

StationFixture::StationFixture(const TestDatabase& db, QDate today, const QString& reachedAs)
    : databaseLocation(db.location()) {
    // The four lines are later joined by CR LF; an empty reachedAs falls back to the database's
    // own location.
    writeStationFile(db.folder(), {QStringLiteral("poste"), QStringLiteral("Accueil"), QString(),
                                   reachedAs.isEmpty() ? db.location() : reachedAs});
    StationEnvironment environment = environmentIn(db.folder(), today);
    // player is declared before window, so it outlives the window that holds its address.
    environment.player = &player;
    environment.informationBox = [this](QWidget*, const QString& text) { boxes << text; };
    window = std::make_unique<MainWindow>(environment);
    // route is declared after window, so it is destroyed first and its handler never refers to a
    // deleted window.
    route = std::make_unique<ExceptionRoute>(*window);
    display = std::make_unique<PublicDisplay>();
    window->attachDisplay(display.get());
    window->show();
    // Queued, then run by processEvents: startStation thus runs from the event loop after show(),
    // with the exception route already in place.
    QMetaObject::invokeMethod(window.get(), &MainWindow::startStation, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

StationFixture::~StationFixture() = default;

TileControl& StationFixture::patientTiles() const {
    return *part<TileControl>(*window, "patientTiles");
}

TileControl& StationFixture::analysisTiles() const {
    return *part<TileControl>(*window, "analysisTiles");
}

const CallState& StationFixture::callState() const {
    return window->station().callWorkflow().state();
}

void StationFixture::clickPatient(int position) {
    clickTile(patientTiles(), patientTiles().tile(position));
}

bool StationFixture::clickAnalysis(const QString& type) {
    return ::clickAnalysis(analysisTiles(), type);
}

void StationFixture::openDisplay() {
    QTest::mouseClick(part<QToolButton>(*window, "displayButton"), Qt::LeftButton);
}

// The click reaches the handler through the application's notify, as a real click does, but
// without Qt's mouse handling in between: an exception the handler throws (the station's way to
// report) would leave that handling's copies of the event behind.
static void pressButton(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

void StationFixture::recall() {
    pressButton(part<QToolButton>(*window, "recallButton"));
}

void StationFixture::validatePatient() {
    pressButton(part<QToolButton>(*window, "validatePatientButton"));
}

void StationFixture::refresh() {
    QTest::mouseClick(part<QPushButton>(*window, "refreshButton"), Qt::LeftButton);
}

QStringList StationFixture::tickets() const {
    return ::tickets(patientTiles());
}

QStringList StationFixture::shownAnalyses() const {
    return ::shownAnalyses(analysisTiles());
}

int StationFixture::selectedPatient() const {
    const Tile* focused = patientTiles().focusedTile();
    // A focused tile counts as selected only while some analysis group is shown; otherwise the
    // result is -1.
    return focused && !shownAnalyses().isEmpty() ? focused->index() : -1;
}

QString StationFixture::message() const {
    return window->message();
}

QString StationFixture::mark(const QString& visit, const QString& type) const {
    // A fresh connection on each call, so the value is read apart from the station's own
    // connection and statements.
    store::Connection connection;
    connection.setDatabase(databaseLocation);
    connection.open();
    store::Query query(connection, {QStringLiteral("select VALIDE from LISTE_TIRVO where "
                                                   "COD_RECH=:C and TYPE_PARA=:T")});
    query.bindText(0, visit);
    query.bindText(1, type);
    query.open();
    // "no row" marks a missing row in the returned text rather than an empty value.
    return query.eof() ? QStringLiteral("no row") : query.fieldText("VALIDE");
}
