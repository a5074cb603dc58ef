#include "ui/u_LISTE_TIRVO.h"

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
#include "ui/Afficher_Numero.h"
#include "ui/LogoMenu.h"
#include "ui/SplashScreen.h"
#include "ui/StationOptions.h"
#include "ui/StationStatusBar.h"
#include "ui/StatisticsWindow.h"
#include "ui/uF_liste_patient.h"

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

TLISTE_TIRVO::TLISTE_TIRVO(StationEnvironment environment) : env(std::move(environment)) {
    // Loading the window's components runs the single-instance check first.
    LMDOneInstance1 = new SingleInstance(env.instanceKey, this);
    connect(LMDOneInstance1, &SingleInstance::restoreRequested, this,
            &TLISTE_TIRVO::restoreFromAnotherStart);
    createComponents();

    if (!env.informationBox)
        env.informationBox = [](QWidget* parent, const QString& text) {
            QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
        };
    StationReports reports;
    reports.message = [this](const QString& text) { dxStatusBar1->showMessage(text); };
    reports.notice = [this](const QString& text) { dxStatusBar1->showLastingMessage(text); };
    reports.online = [this](bool online) { dxStatusBar1->showOnline(online); };
    reports.journalState = [this](const QString& failure) {
        dxStatusBar1->showJournalFailure(failure);
    };
    reports.informationBox = [this](const QString& text) { env.informationBox(this, text); };
    reports.roomState = [this](const QString& text) { dxStatusBar1->showRoomState(text); };
    reports.connected = [this](const QString& stationName) {
        dxStatusBar1->setPanelText(StationStatusBar::stationNamePanel, stationName);
        dxStatusBar1->setPanelText(StationStatusBar::addressPanel, localIPv4Address());
        cxDateEdit2->setDate(env.today());
        confirmedDate = cxDateEdit2->value();
    };
    session = std::make_unique<Station>(
        StationSetup{env.workingFolder, env.today, env.player, env.journalFolder, env.settingsFile},
        reports);
    session->showBoardOn({Categories, Groupe1, Liste_ANA, [this] { return confirmedDate; },
                          [this] { dxStatusBar1->showMessage(QString()); }});
    // Options: the "Réglages" dialog; with the day's statistics, on the logo's menu and a
    // shortcut each.
    options = new StationOptions(session->settings(), this);
    options->setRoomCheck([this] { return session->calls().whyTheRoomCannotHear(); });
    installLogoMenu(this, Image1,
                    {{QStringLiteral("Réglages…"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
                      [this] { options->openDialog(); }},
                     {QStringLiteral("Statistiques…"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                      [this] { openStatistics(); }}});

    // Whatever child has the focus, as the refresh button's caption promises.
    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this,
            [this] { FormKeyDown(Qt::Key_F9, Qt::NoModifier); });
    // The receptionist's next click is their answer to a lasting message: on a tile, or on a
    // button (with the mouse or the keyboard).
    QCoreApplication::instance()->installEventFilter(this);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::pressed, dxStatusBar1, &StationStatusBar::dismissMessage);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &TLISTE_TIRVO::Timer1Timer);

    ForcatmCreate();
}

TLISTE_TIRVO::~TLISTE_TIRVO() {
    QCoreApplication::instance()->removeEventFilter(this);
    // The statistics window runs its statements on the station's connection: it goes first, not
    // with the children after the station is gone.
    delete findChild<StatisticsWindow*>();
}

bool TLISTE_TIRVO::isSecondInstance() const {
    return LMDOneInstance1->anotherInstanceRuns();
}

QString TLISTE_TIRVO::message() const {
    return dxStatusBar1->message();
}

void TLISTE_TIRVO::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeComponents();
}

void TLISTE_TIRVO::ForcatmCreate() {
    session->setStartState(Station::StartState::Creating);
    // The splash stays on screen through the pause, which deliberately blocks this thread.
    QImage logo(QStringLiteral(":/LOGO"));
    splash = std::make_unique<TSplash>(logo);
    splash->Show(true);
    QThread::msleep(env.splashPauseMs);
    splash->Close();
    logo = QImage();

    const QString fontFile = QDir(env.workingFolder).filePath(QStringLiteral("Font/calibrib.TTF"));
    if (QFileInfo::exists(fontFile))
        QFontDatabase::addApplicationFont(fontFile);

    Timer1->start();
    session->setStartState(Station::StartState::WaitingForStart);
}

void TLISTE_TIRVO::showEvent(QShowEvent* event) {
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
    cxDateEdit2->setFocus(Qt::ActiveWindowFocusReason);
}

void TLISTE_TIRVO::Timer1Timer() {
    Timer1->stop();
    if (isSecondInstance() || session->startRequested())
        return;
    session->start();
}

void TLISTE_TIRVO::AppException(QObject*, const std::exception& E) {
    const QString text = QString::fromUtf8(E.what());
    session->failureSeen();
    if (dynamic_cast<const CallRefused*>(&E))
        dxStatusBar1->showLastingMessage(text);
    else
        dxStatusBar1->showMessage(text);
    std::fprintf(stderr, "appel: %s\n", text.toLocal8Bit().constData());
}

bool TLISTE_TIRVO::eventFilter(QObject* watched, QEvent* event) {
    // Pressed, not released: the click's own handler may put a new message there.
    if (event->type() == QEvent::MouseButtonPress && dxStatusBar1->messageLasts()) {
        // A press on the status bar opens the list of messages; one the bar ignores reaches the
        // window too.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const QPoint at = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
        if (widget && widget->window() == this &&
            !dxStatusBar1->rect().contains(dxStatusBar1->mapFromGlobal(at)))
            dxStatusBar1->dismissMessage();
    }
    return QWidget::eventFilter(watched, event);
}

void TLISTE_TIRVO::FormKeyDown(int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F9)
        cxButton3Click();
}

void TLISTE_TIRVO::closeEvent(QCloseEvent* event) {
    session->setStartState(Station::StartState::Ending);
    event->accept();
    QCoreApplication::quit();
}

void TLISTE_TIRVO::cxButton1Click() {
    close();
}

void TLISTE_TIRVO::cxButton3Click() {
    // The date in the field is the board's from now on; until then the field is only being typed.
    confirmedDate = cxDateEdit2->value();
    session->refresh();
}

void TLISTE_TIRVO::cxDateEdit2PropertiesCloseUp() {
    cxButton3Click();
}

void TLISTE_TIRVO::cxButton5Click() {
    TF_liste_patient::open(*session, this);
}

void TLISTE_TIRVO::restoreFromAnotherStart() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TLISTE_TIRVO::attachDisplay(TFAfficher_Numero* display) {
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
    session->calls().setDisplay(shownOn);
    connect(display, &TFAfficher_Numero::FormClose, this,
            [this] { session->calls().displayClosed(); });
}

void TLISTE_TIRVO::cxButton2Click() {
    session->calls().openDisplay();
}

void TLISTE_TIRVO::cxButton4Click() {
    session->calls().recall();
}

void TLISTE_TIRVO::cxButton8Click() {
    session->calls().validateLastCall();
}

void TLISTE_TIRVO::openStatistics() {
    const QDate shown = cxDateEdit2->date();
    StatisticsWindow::open(this, session->connection(), shown.isValid() ? shown : env.today());
}
