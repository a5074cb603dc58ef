#include "ui/u_LISTE_TIRVO.h"

#include "announce/Announce.h"
#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/services/CallJournal.h"
#include "platform/services/LocalAddress.h"
#include "platform/services/SingleInstance.h"
#include "platform/services/WavePlayer.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TileControl.h"
#include "store/CallListStatements.h"
#include "store/StationFile.h"
#include "ui/Afficher_Numero.h"
#include "ui/LogoMenu.h"
#include "ui/SplashScreen.h"
#include "ui/StationOptions.h"
#include "ui/StatisticsWindow.h"
#include "ui/WindowLook.h"
#include "ui/uF_liste_patient.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

constexpr int clientWidth = 954;
constexpr int clientHeight = 606;
constexpr int borderWidth = 3;
constexpr int headerHeight = 37;
constexpr int statusHeight = 19;
constexpr int rightBarWidth = 75;
constexpr int analysisColumnWidth = 141;
constexpr int gapWidth = 8;

// Captions are kept as the window definition stores them; Qt breaks lines at LF only.
QString shown(const char* caption) {
    return QString::fromUtf8(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QToolButton* barButton(QWidget* parent, const char* name, const char* caption,
                       const QString& picture, int face, int text) {
    QToolButton* button =
        iconButton(parent, shown(caption), picture, {winColor(face), winColor(text)});
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QWidget* plainPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    return panel;
}

} // namespace

TLISTE_TIRVO::TLISTE_TIRVO(StationEnvironment environment) : env(std::move(environment)) {
    // Loading the window's components runs the single-instance check first.
    LMDOneInstance1 = new SingleInstance(env.instanceKey, this);
    connect(LMDOneInstance1, &SingleInstance::restoreRequested, this,
            &TLISTE_TIRVO::restoreFromAnotherStart);

    createComponents();
    createStatements();
    createBoardAndCalls();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &TLISTE_TIRVO::Timer1Timer);

    ForcatmCreate();
}

TLISTE_TIRVO::~TLISTE_TIRVO() {
    // The statistics window runs its statements on this window's connection: it goes first, not
    // with the children after the connection is gone.
    delete findChild<StatisticsWindow*>();
}

bool TLISTE_TIRVO::isSecondInstance() const {
    return LMDOneInstance1->anotherInstanceRuns();
}

const std::optional<store::Rows>& TLISTE_TIRVO::waitingPatients() const {
    return tiles->patientRows();
}

QString TLISTE_TIRVO::message() const {
    return dxStatusBar1->panelText(messagePanel);
}

void TLISTE_TIRVO::createStatements() {
    namespace statements = store::statements;
    Liste_patient = statements::prepared(UniConnection1, statements::waitingPatients());
    Liste_ANALYSE = statements::prepared(UniConnection1, statements::waitingAnalysesOfVisit());
    Update_valide = statements::prepared(UniConnection1, statements::markServed());
    claimWaiting = statements::prepared(UniConnection1, statements::claimWaiting());
    releaseClaim = statements::prepared(UniConnection1, statements::releaseClaim());
    boardAnalyses = statements::prepared(UniConnection1, statements::boardWaitingAnalyses());
}

void TLISTE_TIRVO::createBoardAndCalls() {
    tiles = std::make_unique<TileBoard>(TileBoard::Parts{
        .kind = BoardKind::Waiting,
        .patientTiles = Categories,
        .patientGroup = Groupe1,
        .analysisTiles = Liste_ANA,
        .patients = Liste_patient.get(),
        .analyses = Liste_ANALYSE.get(),
        .boardAnalyses = boardAnalyses.get(),
        .workingDate = [this] { return cxDateEdit2->value(); },
        .analysisClicked = [this](Tile* tile) { ArticlesClick(tile); },
        .built = [this] { dxStatusBar1->setPanelText(messagePanel, QString()); },
        .readInBackground = &UniConnection1,
        .clickRefused =
            [this](const QString& text) { dxStatusBar1->setPanelText(messagePanel, text); },
    });

    WavePlayer* player = env.player;
    if (!player) {
        soundCard = std::make_unique<AlsaWavePlayer>();
        player = soundCard.get();
    }
    // Options: the settings file, the "Réglages" dialog; with the day's statistics, on the logo's
    // menu and a shortcut each.
    options = new StationOptions(*player, env.settingsFile, this);
    installLogoMenu(this, Image1,
                    {{QStringLiteral("Réglages…"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
                      [this] { options->openDialog(); }},
                     {QStringLiteral("Statistiques…"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                      [this] { openStatistics(); }}});
    if (!env.informationBox)
        env.informationBox = [](QWidget* parent, const QString& text) {
            QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
        };
    journal = std::make_unique<CallJournal>(
        env.journalFolder.isEmpty() ? CallJournal::defaultFolder() : env.journalFolder);
    journal->setStateReport([this](const QString& failure) { showJournalFailure(failure); });
    callRecords = std::make_unique<store::CallsTable>(UniConnection1);
    callRecords->setFailureHandler(
        [this](const QString& text) { dxStatusBar1->setPanelText(messagePanel, text); });
    CallWorkflow::Parts callParts;
    callParts.board = tiles.get();
    callParts.markServed = Update_valide.get();
    callParts.claim = claimWaiting.get();
    callParts.release = releaseClaim.get();
    callParts.reconnectNow = [this] {
        if (state == StartState::Ready)
            liveBoard->connectionHealth().tryNow();
    };
    callParts.announcer = &options->announcer();
    callParts.where = [this] { return options->settings().where; };
    callParts.journal = journal.get();
    callParts.callsTable = callRecords.get();
    callParts.stationName = [this] { return lines.size() > 1 ? lines.at(1) : QString(); };
    callParts.informationBox = [this](const QString& text) { env.informationBox(this, text); };
    calling = std::make_unique<CallWorkflow>(callParts);
    options->setRoomCheck([this] { return calling->whyTheRoomCannotHear(); });
    createLiveBoard();
}

void TLISTE_TIRVO::createLiveBoard() {
    LiveBoard::Parts liveParts;
    liveParts.connection = &UniConnection1;
    liveParts.report = [this](const QString& text) {
        dxStatusBar1->setPanelText(messagePanel, text);
    };
    liveParts.indicator = [this](bool online) { showOnline(online); };
    liveBoard = std::make_unique<LiveBoard>(liveParts);
    liveBoard->follow({[this] { return cxDateEdit2->date(); },
                       [this] { return calling->busy() || tiles->isBuilding(); },
                       [this] { tiles->rebuildKeepingView(); }});
    connect(&liveBoard->connectionHealth(), &ConnectionHealth::wentOffline, this,
            [this](const QDateTime& since) {
                journal->write(CallJournal::Event::ConnectionLost, QString(), QString(),
                               QStringLiteral("%1 injoignable depuis %2")
                                   .arg(UniConnection1.database(), since.toString(Qt::ISODate)));
            });
}

void TLISTE_TIRVO::showOnline(bool online) {
    onlineIndicator->setText(online ? QStringLiteral("● En ligne")
                                    : QStringLiteral("● Hors ligne"));
    onlineIndicator->setStyleSheet(
        QStringLiteral("color: %1; background: %2;")
            .arg(online ? QStringLiteral("#9eff3e") : QStringLiteral("#ff5a3c"),
                 winColor(colours::windowTeal).name()));
    onlineIndicator->show();
    placeJournalIndicator();
}

void TLISTE_TIRVO::showJournalFailure(const QString& failure) {
    // The whole text is the tooltip; the label shows as much of it as fits.
    journalIndicator->setToolTip(failure.isEmpty()
                                     ? QString()
                                     : QStringLiteral("Journal des appels non écrit : ") + failure);
    journalIndicator->setVisible(!failure.isEmpty());
    placeJournalIndicator();
}

void TLISTE_TIRVO::placeJournalIndicator() {
    // Left of the online indicator, as wide as its text up to half the bar.
    const QString text = journalIndicator->toolTip();
    const QFontMetrics metrics = journalIndicator->fontMetrics();
    const int padding = 8;
    const int right = onlineIndicator->isVisible() ? onlineIndicator->x() : dxStatusBar1->width();
    const int width =
        std::min(metrics.horizontalAdvance(text) + padding, dxStatusBar1->width() / 2);
    journalIndicator->setGeometry(right - width, 0, width, dxStatusBar1->height());
    journalIndicator->setText(metrics.elidedText(text, Qt::ElideRight, width - padding));
}

void TLISTE_TIRVO::createComponents() {
    setWindowTitle(QStringLiteral("Appel Patients - Laboratoire d'analyses"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/appel16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/appel32.png"), QSize(32, 32));
    setWindowIcon(icon);
    setLayoutDirection(Qt::LeftToRight);
    setFont(pixelFont(QStringLiteral("Arabic Transparent"), 16, true));
    fillBackground(this, winColor(colours::windowTeal));
    resize(clientWidth, clientHeight);

    createHeader();
    createMiddle();
    createRightBar();
    createStatusBar();

    // The date field is first in tab order, so it holds the focus when the window is activated.
    setTabOrder(cxDateEdit2, cxButton3);
    setTabOrder(cxButton3, cxButton8);
    placeComponents();
}

void TLISTE_TIRVO::createHeader() {
    Panel5 = plainPanel(this, "Panel5");
    cxButton3 =
        new QPushButton(QStringLiteral("Mettre à jour la liste des patients ( F9 )"), Panel5);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setFont(calibriBold(16));
    cxButton3->setCursor(Qt::PointingHandCursor);
    const QColor refresh = winColor(colours::refreshButton);
    cxButton3->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                            "none; } QPushButton:pressed { background: %2; }"
                                            "QPushButton:focus { border: 1px dotted white; }")
                                 .arg(refresh.name(), refresh.darker(130).name()));
    connect(cxButton3, &QPushButton::clicked, this, &TLISTE_TIRVO::cxButton3Click);

    Label2 = new QLabel(QStringLiteral("Date de Travail"), Panel5);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(calibriBold(19));
    Label2->setStyleSheet(QStringLiteral("color: white;"));
    Label2->adjustSize();

    cxDateEdit2 = new DateEdit(Panel5);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setFont(calibriBold(19));
    cxDateEdit2->setColours(winColor(colours::dateField), winColor(colours::amber));
    connect(cxDateEdit2, &DateEdit::closeUp, this, &TLISTE_TIRVO::cxDateEdit2PropertiesCloseUp);
}

void TLISTE_TIRVO::createMiddle() {
    Panel6 = plainPanel(this, "Panel6");
    Categories = new TileControl(Panel6);
    Categories->setObjectName(QStringLiteral("Categories"));
    TileBoard::applyAreaSettings(Categories, QSize(150, 60));
    Groupe1 = Categories->addGroup(QStringLiteral("Groupe1"));
    Panel9 = plainPanel(Panel6, "Panel9");
    Panel1 = plainPanel(Panel6, "Panel1");
    Liste_ANA = new TileControl(Panel1);
    Liste_ANA->setObjectName(QStringLiteral("Liste_ANA"));
    TileBoard::applyAreaSettings(Liste_ANA, QSize(140, 63));
    Liste_ANA->addGroup(QStringLiteral("dxTileControlGroup1"));
    Panel10 = plainPanel(Panel1, "Panel10");
    cxButton8 = new QToolButton(Panel10);
    cxButton8->setObjectName(QStringLiteral("cxButton8"));
    cxButton8->setText(QStringLiteral("Valider Patient"));
    cxButton8->setIcon(QIcon(QStringLiteral(":/images/validate32.png")));
    cxButton8->setIconSize(QSize(32, 32));
    cxButton8->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    cxButton8->setFont(calibriBold(16));
    cxButton8->setCursor(Qt::PointingHandCursor);
    cxButton8->setFocusPolicy(Qt::StrongFocus);
    cxButton8->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: black; border: "
                                            "none; } QToolButton:pressed { color: white; }"
                                            "QToolButton:focus { border: 1px dotted black; }")
                                 .arg(winColor(colours::amber).name()));
    connect(cxButton8, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton8Click);
}

void TLISTE_TIRVO::createRightBar() {
    Panel3 = plainPanel(Panel6, "Panel3");
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo70x45.png")));
    using namespace colours;
    cxButton4 = barButton(Panel3, "cxButton4", "TIRVO", QStringLiteral(":/images/speaker32.png"),
                          barButtonFace, orangeCaption);
    cxButton4->setToolTip(shown("2eme\r\nEcran"));
    cxButton5 = barButton(Panel3, "cxButton5", "Liste des\r\nTirvos",
                          QStringLiteral(":/images/list32.png"), barButtonFace, 0xFFFFFF);
    cxButton2 = barButton(Panel3, "cxButton2", "2eme\r\nEcran",
                          QStringLiteral(":/images/screens32.png"), barButtonFace, orangeCaption);
    cxButton2->setToolTip(shown("2eme\r\nEcran"));
    cxButton1 = barButton(Panel3, "cxButton1", "Quitter", QStringLiteral(":/images/house32.png"), 0,
                          greenCaption);
    cxButton1->setCursor(Qt::PointingHandCursor);
    connect(cxButton4, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton4Click);
    connect(cxButton5, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton5Click);
    connect(cxButton2, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton2Click);
    connect(cxButton1, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton1Click);
}

void TLISTE_TIRVO::createStatusBar() {
    dxStatusBar1 = new StatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setBackground(winColor(colours::windowTeal));
    dxStatusBar1->setFont(pixelFont(QStringLiteral("Tahoma"), 11, false));
    const QFont calibri13 = calibriBold(13);
    const QFont tahomaBold = pixelFont(QStringLiteral("Tahoma"), 11, true);
    const QFont tahoma = pixelFont(QStringLiteral("Tahoma"), 11, false);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centre = Qt::AlignHCenter;
    dxStatusBar1->addPanel({QStringLiteral("Utilisateur"), 60, left, calibri13, Qt::white});
    dxStatusBar1->addPanel(
        {QStringLiteral("Admin"), 80, centre, calibri13, winColor(colours::adminText)});
    dxStatusBar1->addPanel({QStringLiteral("Poste de Travail "), 100, left, calibri13, Qt::white});
    dxStatusBar1->addPanel(
        {QStringLiteral("SERVEUR"), 80, centre, tahomaBold, winColor(colours::serverText)});
    // Line 1 of the station file: the station's own name, in the style of the panels before it,
    // shown whole while the bar has room.
    dxStatusBar1->addPanel({QString(), 100, left, calibri13, Qt::white, false, true});
    dxStatusBar1->addPanel({QStringLiteral("IP"), 20, left, tahomaBold, Qt::white});
    dxStatusBar1->addPanel({QString(), 120, left, tahoma, QColor(0, 255, 255)});
    // What failed last, in amber so that it is noticed.
    dxStatusBar1->addPanel(
        {QString(), 50, left, tahomaBold, winColor(colours::orangeCaption), true});
    onlineIndicator = new QLabel(dxStatusBar1);
    onlineIndicator->setObjectName(QStringLiteral("onlineIndicator"));
    onlineIndicator->setFont(tahomaBold);
    onlineIndicator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    onlineIndicator->hide();
    // Stays until a line is written again: the message panel is cleared by every rebuild.
    journalIndicator = new QLabel(dxStatusBar1);
    journalIndicator->setObjectName(QStringLiteral("journalIndicator"));
    journalIndicator->setFont(tahomaBold);
    journalIndicator->setAlignment(Qt::AlignCenter);
    journalIndicator->setStyleSheet(QStringLiteral("color: white; background: #c0392b;"));
    journalIndicator->hide();
}

void TLISTE_TIRVO::placeComponents() {
    const int inner = width() - 2 * borderWidth;
    const int middleHeight = height() - 2 * borderWidth - headerHeight - statusHeight;

    Panel5->setGeometry(borderWidth, borderWidth, inner, headerHeight);
    cxButton3->setGeometry(0, 0, 570, headerHeight - 3);
    const int dateLeft = inner - rightBarWidth - analysisColumnWidth;
    cxDateEdit2->setGeometry(dateLeft, 4, analysisColumnWidth, 27);
    Label2->move(dateLeft - 8 - Label2->width(), (headerHeight - 3 - Label2->height()) / 2);

    Panel6->setGeometry(borderWidth, borderWidth + headerHeight, inner, middleHeight);
    Categories->setGeometry(0, 0, 730, 550);
    Panel3->setGeometry(inner - rightBarWidth, 0, rightBarWidth, middleHeight);
    Panel1->setGeometry(dateLeft, 0, analysisColumnWidth, middleHeight);
    Panel9->setGeometry(dateLeft - gapWidth, 0, gapWidth, middleHeight);
    Liste_ANA->setGeometry(0, 0, 141, 479);
    Panel10->setGeometry(0, middleHeight - 71, analysisColumnWidth, 71);
    cxButton8->setGeometry(0, 0, analysisColumnWidth, 71);
    // The docked columns lie over the patient area where they meet it.
    Panel9->raise();
    Panel1->raise();
    Panel3->raise();

    Image1->setGeometry(0, 0, rightBarWidth, 67);
    cxButton4->setGeometry(0, 67, rightBarWidth, 93);
    cxButton5->setGeometry(0, 67 + 93 + 4, rightBarWidth, 91);
    cxButton2->setGeometry(0, 67 + 93 + 4 + 91 + 8, rightBarWidth, 93);
    cxButton1->setGeometry(0, middleHeight - 71, rightBarWidth, 71);

    dxStatusBar1->setGeometry(borderWidth, height() - borderWidth - statusHeight, inner,
                              statusHeight);
    onlineIndicator->setGeometry(inner - 80, 0, 80, statusHeight);
    placeJournalIndicator();
}

void TLISTE_TIRVO::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeComponents();
}

void TLISTE_TIRVO::ForcatmCreate() {
    state = StartState::Creating;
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
    state = StartState::WaitingForStart;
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
    if (isSecondInstance() || startRequested)
        return;
    runStartSteps();
}

void TLISTE_TIRVO::runStartSteps() {
    // A refresh before the start timer fired runs the start itself; the timer then finds it done.
    startRequested = true;
    state = StartState::Starting;
    try {
        const store::StationFile station =
            store::readStationFile(store::stationFileFolders(env.workingFolder));
        lines = station.lines;
        UniConnection1.setDatabase(station.databaseSpecification);
        UniConnection1.setUser(options->settings().databaseUser);
        UniConnection1.open();
        UniConnection1.setAutoCommit(true);
        dxStatusBar1->setPanelText(4, station.stationName);
        journal->setStationName(station.stationName);
        dxStatusBar1->setPanelText(6, localIPv4Address());
        cxDateEdit2->setDate(env.today());
        Liste_pat();
    } catch (...) {
        state = StartState::Inert;
        throw;
    }
    state = StartState::Ready;
    liveBoard->start();
}

void TLISTE_TIRVO::AppException(QObject*, const std::exception& E) {
    const QString text = QString::fromUtf8(E.what());
    // A station that was working and lost its database goes offline (the live board says so in
    // the journal and reconnects by itself); what failed stays on the status bar.
    if (state == StartState::Ready && !UniConnection1.isOpen())
        liveBoard->connectionLost();
    dxStatusBar1->setPanelText(messagePanel, text);
    std::fprintf(stderr, "appel: %s\n", text.toLocal8Bit().constData());
}

void TLISTE_TIRVO::keyPressEvent(QKeyEvent* event) {
    // Without key preview the window sees a key only when no child holds the focus; Qt would also
    // pass on keys a focused child ignores, which must not rebuild the board.
    QWidget* focused = focusWidget();
    if (!focused || focused == this)
        FormKeyDown(event->key(), event->modifiers());
    QWidget::keyPressEvent(event);
}

void TLISTE_TIRVO::FormKeyDown(int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F9)
        cxButton3Click();
}

void TLISTE_TIRVO::closeEvent(QCloseEvent* event) {
    state = StartState::Ending;
    event->accept();
    QCoreApplication::quit();
}

void TLISTE_TIRVO::cxButton1Click() {
    close();
}

void TLISTE_TIRVO::cxButton3Click() {
    // A station that never reached Ready tries its start again; one whose link to the database
    // broke reconnects once before it runs its queries.
    // During the start's own first build a refresh only asks that build to start over.
    if (state != StartState::Ready && state != StartState::Starting) {
        runStartSteps();
        return;
    }
    if (!UniConnection1.isOpen()) {
        UniConnection1.open();
        liveBoard->connectionHealth().regained();
    }
    Liste_pat();
}

void TLISTE_TIRVO::cxDateEdit2PropertiesCloseUp() {
    cxButton3Click();
}

void TLISTE_TIRVO::cxButton5Click() {
    TF_liste_patient::open({UniConnection1, today(), [this] { Liste_pat(); }, journal.get(),
                            callRecords.get(), lines.size() > 1 ? lines.at(1) : QString(),
                            liveBoard.get()},
                           this);
}

void TLISTE_TIRVO::Liste_pat() {
    tiles->rebuild();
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
    calling->setDisplay(shownOn);
    connect(display, &TFAfficher_Numero::FormClose, this, [this] { calling->displayClosed(); });
}

void TLISTE_TIRVO::ArticlesClick(Tile* Sender) {
    calling->callAnalysis(Sender);
}

void TLISTE_TIRVO::MONADATE() {
    calling->recall();
}

void TLISTE_TIRVO::cxButton2Click() {
    calling->openDisplay();
}

void TLISTE_TIRVO::cxButton4Click() {
    MONADATE();
}

void TLISTE_TIRVO::cxButton8Click() {
    calling->validateLastCall();
}

void TLISTE_TIRVO::openStatistics() {
    const QDate shown = cxDateEdit2->date();
    StatisticsWindow::open(this, UniConnection1, shown.isValid() ? shown : env.today());
}
