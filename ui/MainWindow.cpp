#include "ui/MainWindow.h"

#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/services/LocalAddress.h"
#include "platform/services/SingleInstance.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/WindowLook.h"
#include "ui/LogoMenu.h"
#include "ui/PublicDisplay.h"
#include "ui/ReviewWindow.h"
#include "ui/SplashScreen.h"
#include "ui/StationOptions.h"
#include "ui/StationStatusBar.h"
#include "ui/StatisticsWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

MainWindow::MainWindow(StationEnvironment environment) : env(std::move(environment)) {
    // Loading the window's components runs the single-instance check first.
    singleInstance = new SingleInstance(env.instanceKey, this);
    connect(singleInstance, &SingleInstance::restoreRequested, this,
            &MainWindow::restoreFromAnotherStart);
    createComponents();

    if (!env.informationBox)
        env.informationBox = [](QWidget* parent, const QString& text) {
            QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
        };
    StationReports reports;
    reports.message = [this](const QString& text) { statusBar->showMessage(text); };
    reports.notice = [this](const QString& text) { statusBar->showLastingMessage(text); };
    reports.online = [this](bool online) { statusBar->showOnline(online); };
    reports.journalState = [this](const QString& failure) {
        statusBar->showJournalFailure(failure);
    };
    reports.informationBox = [this](const QString& text) { env.informationBox(this, text); };
    reports.roomState = [this](const QString& text) { statusBar->showRoomState(text); };
    reports.connected = [this](const QString& stationName) {
        statusBar->setPanelText(StationStatusBar::stationNamePanel, stationName);
        statusBar->setPanelText(StationStatusBar::addressPanel, localIPv4Address());
        dateEdit->setDate(env.today());
        confirmedDate = dateEdit->value();
    };
    session = std::make_unique<Station>(
        StationSetup{env.workingFolder, env.today, env.player, env.journalFolder, env.settingsFile},
        reports);
    session->showBoardOn({patientTiles, patientGroup, analysisTiles,
                          [this] { return confirmedDate; },
                          [this] { statusBar->showMessage(QString()); }});
    // Options: the "Réglages" dialog; with the day's statistics, on the logo's menu and a
    // shortcut each.
    options = new StationOptions(session->settingsInUse(), this);
    options->setRoomCheck([this] { return session->callWorkflow().whyTheRoomCannotHear(); });
    installLogoMenu(this, logoImage,
                    {{QStringLiteral("Réglages…"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
                      [this] { options->openDialog(); }},
                     {QStringLiteral("Statistiques…"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                      [this] { openStatistics(); }}});

    // Whatever child has the focus, as the refresh button's caption promises.
    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this,
            [this] { handleKey(Qt::Key_F9, Qt::NoModifier); });
    // The receptionist's next click is their answer to a lasting message: on a tile, or on a
    // button (with the mouse or the keyboard).
    QCoreApplication::instance()->installEventFilter(this);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::pressed, statusBar, &StationStatusBar::dismissMessage);

    startDelay = new QTimer(this);
    startDelay->setObjectName(QStringLiteral("startDelay"));
    startDelay->setInterval(1000);
    startDelay->setSingleShot(false);
    connect(startDelay, &QTimer::timeout, this, &MainWindow::startStation);

    prepareStart();
}

MainWindow::~MainWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    // The statistics window runs its statements on the station's connection: it goes first, not
    // with the children after the station is gone.
    delete findChild<StatisticsWindow*>();
}

bool MainWindow::isSecondInstance() const {
    return singleInstance->anotherInstanceRuns();
}

QString MainWindow::message() const {
    return statusBar->message();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeComponents();
}

void MainWindow::prepareStart() {
    session->setStartState(Station::StartState::Creating);
    // The splash stays on screen through the pause, which deliberately blocks this thread.
    QImage logo(QStringLiteral(":/LOGO"));
    splash = std::make_unique<SplashScreen>(logo);
    splash->show(true);
    QThread::msleep(env.splashPauseMs);
    splash->close();
    logo = QImage();

    const QString fontFile = QDir(env.workingFolder).filePath(QStringLiteral("Font/calibrib.TTF"));
    if (QFileInfo::exists(fontFile))
        QFontDatabase::addApplicationFont(fontFile);

    startDelay->start();
    session->setStartState(Station::StartState::WaitingForStart);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centredOnce || event->spontaneous())
        return;
    // Centred on the primary screen at its first show; later shows keep where it was left.
    centredOnce = true;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(primary->availableGeometry().center());
        move(frame.topLeft());
    }
    dateEdit->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::startStation() {
    startDelay->stop();
    if (isSecondInstance() || session->startRequested())
        return;
    session->start();
}

void MainWindow::handleException(QObject*, const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    session->failureSeen();
    if (dynamic_cast<const CallRefused*>(&error))
        statusBar->showLastingMessage(text);
    else
        statusBar->showMessage(text);
    std::fprintf(stderr, "appel: %s\n", text.toLocal8Bit().constData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Pressed, not released: the click's own handler may put a new message there.
    if (event->type() == QEvent::MouseButtonPress && statusBar->messageLasts()) {
        // A press on the status bar opens the list of messages; one the bar ignores reaches the
        // window too.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const QPoint at = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
        if (widget && widget->window() == this &&
            !statusBar->rect().contains(statusBar->mapFromGlobal(at)))
            statusBar->dismissMessage();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::handleKey(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F9)
        refreshClicked();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    session->setStartState(Station::StartState::Ending);
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::closeClicked() {
    close();
}

void MainWindow::refreshClicked() {
    // The date in the field is the board's from now on; until then the field is only being typed.
    confirmedDate = dateEdit->value();
    session->refresh();
}

void MainWindow::calendarClosed() {
    refreshClicked();
}

void MainWindow::reviewClicked() {
    ReviewWindow::open(*session, this);
}

void MainWindow::restoreFromAnotherStart() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::attachDisplay(PublicDisplay* display) {
    options->attachDisplay(display);
    TicketDisplay shownOn;
    shownOn.show = [display](const QString& ticket, const QString& analysis) {
        display->showTicket(ticket, analysis);
    };
    shownOn.open = [this, display] {
        // Filled by hand too: without a window manager nothing maximises.
        if (!display->isVisible()) {
            options->placeDisplay();
            display->setGeometry(display->screen()->availableGeometry());
        }
        display->showMaximized();
        display->raise();
        display->activateWindow();
    };
    shownOn.called = [this](const QString& ticket, const QString& analysis) {
        options->recordCall(ticket, analysis);
    };
    shownOn.withdrawn = [display](const QString& ticket, const QString& analysis) {
        display->withdrawTicket(ticket, analysis);
    };
    session->callWorkflow().setDisplay(shownOn);
    connect(display, &PublicDisplay::closed, this,
            [this] { session->callWorkflow().displayClosed(); });
}

void MainWindow::displayClicked() {
    session->callWorkflow().openDisplay();
}

void MainWindow::recallClicked() {
    session->callWorkflow().recall();
}

void MainWindow::validatePatientClicked() {
    session->callWorkflow().validateLastCall();
}

void MainWindow::openStatistics() {
    const QDate shown = dateEdit->date();
    StatisticsWindow::open(this, session->connection(), shown.isValid() ? shown : env.today());
}
