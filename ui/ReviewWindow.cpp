#include "ui/ReviewWindow.h"

#include "board/CallWorkflow.h"
#include "board/LiveBoard.h"
#include "board/TileBoard.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/TileSlots.h"
#include "platform/widgets/WindowLook.h"
#include "store/Query.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int clientWidth = 856;
constexpr int clientHeight = 580;
constexpr int borderWidth = 1;
constexpr int headerHeight = 49;
constexpr QSize patientAreaSize(677, 531);
constexpr int analysisColumnWidth = 171;
constexpr int spacerWidth = 8;

} // namespace

ReviewWindow::ReviewWindow(Station& session, QWidget* over)
    : QDialog(nullptr), station(session), mainWindow(over) {
    // A closed window has nothing more to show: it goes with its queries instead of staying
    // hidden until the program ends.
    setAttribute(Qt::WA_DeleteOnClose);
    createComponents();

    // A database that does not answer stops the window from being made.
    statements = station.prepareReview();

    tiles = std::make_unique<TileBoard>(TileBoard::Parts{
        .kind = BoardKind::Served,
        .patientTiles = patientTiles,
        .patientGroup = patientGroup,
        .analysisTiles = analysisTiles,
        .patients = statements.patients.get(),
        .analyses = statements.analyses.get(),
        .boardAnalyses = statements.boardAnalyses.get(),
        .workingDate = [this] { return dateEdit->value(); },
        .analysisClicked = [this](Tile* tile) { analysisClicked(tile); },
        .built = {},
        // Its board reads on this thread: a review day is small, and closing the window while it
        // waited for rows would delete the board under the wait.
        .readInBackground = nullptr,
        .clickRefused = {},
    });
    followerId = station.live().follow(
        {[this] { return dateEdit->date(); },
         [this] { return station.callWorkflow().busy() || tiles->isBuilding(); },
         [this] { tiles->rebuildKeepingView(); }});

    connect(dateEdit, &DateEdit::valueChanged, this, &ReviewWindow::dateChanged);
    connect(closeButton, &QToolButton::clicked, this, &ReviewWindow::closeClicked);
    connect(unvalidateButton, &QToolButton::clicked, this, &ReviewWindow::unvalidateClicked);
}

ReviewWindow::~ReviewWindow() {
    station.live().unfollow(followerId);
}

void ReviewWindow::open(Station& station, QWidget* over) {
    auto* window = new ReviewWindow(station, over);
    window->exec();
}

void ReviewWindow::createComponents() {
    setWindowTitle(QStringLiteral("Liste TIRVO"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(pixelFont(QStringLiteral("Tahoma"), 11, false));
    fillBackground(this, winColor(colors::windowTeal));
    resize(clientWidth, clientHeight);

    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("headerPanel"));
    closeButton =
        iconButton(headerPanel, QStringLiteral("Retour"), QStringLiteral(":/images/back32.png"),
                   {QColor(), winColor(colors::greenCaption), false});
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setCursor(Qt::PointingHandCursor);

    dateCaption = new QLabel(QStringLiteral("Date de Travail"), headerPanel);
    dateCaption->setObjectName(QStringLiteral("dateCaption"));
    dateCaption->setFont(calibriBold(19));
    dateCaption->setStyleSheet(QStringLiteral("color: white;"));
    dateCaption->adjustSize();

    dateEdit = new DateEdit(headerPanel);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setDateOnly(true);
    dateEdit->setFont(calibriBold(19));
    dateEdit->setColors(winColor(colors::dateField), Qt::yellow);

    unvalidateButton = iconButton(headerPanel, QStringLiteral("dévalider D'tirvo"),
                                  QStringLiteral(":/images/clock32.png"),
                                  {winColor(colors::devalidateButton), Qt::yellow, false});
    unvalidateButton->setObjectName(QStringLiteral("unvalidateButton"));

    patientTiles = new TileControl(this);
    patientTiles->setObjectName(QStringLiteral("patientTiles"));
    TileBoard::applyAreaSettings(patientTiles, QSize(150, 50));
    patientGroup = patientTiles->addGroup(QStringLiteral("patientGroup"));
    analysisSpacer = new QWidget(this);
    analysisSpacer->setObjectName(QStringLiteral("analysisSpacer"));
    analysisSpacer->setAutoFillBackground(true);
    analysisTiles = new TileControl(this);
    analysisTiles->setObjectName(QStringLiteral("analysisTiles"));
    TileBoard::applyAreaSettings(analysisTiles, QSize(170, 80));
    analysisTiles->addGroup(QStringLiteral("analysisGroup"));
    placeComponents();
}

void ReviewWindow::placeComponents() {
    const int inner = width() - 2 * borderWidth;
    const int below = borderWidth + headerHeight;
    const int areaHeight = height() - borderWidth - below;

    headerPanel->setGeometry(borderWidth, borderWidth, inner, headerHeight);
    closeButton->setGeometry(0, 0, 105, headerHeight);
    dateCaption->move(closeButton->width() + 12, (headerHeight - dateCaption->height()) / 2);
    dateEdit->setGeometry(dateCaption->x() + dateCaption->width() + 8, 11, 132, 27);
    // The button ends where the patient area ends.
    unvalidateButton->setGeometry(patientAreaSize.width() - 187, (headerHeight - 44) / 2, 187, 44);

    patientTiles->setGeometry(QRect(QPoint(borderWidth, below), patientAreaSize));
    analysisTiles->setGeometry(width() - borderWidth - analysisColumnWidth, below,
                               analysisColumnWidth, areaHeight);
    analysisSpacer->setGeometry(analysisTiles->x() - spacerWidth, below, spacerWidth, areaHeight);
    // The docked columns lie over the patient area where they meet it.
    analysisSpacer->raise();
    analysisTiles->raise();
}

void ReviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeComponents();
}

void ReviewWindow::placeOverMainWindow() {
    QRect frame = frameGeometry();
    if (!mainWindow)
        return;
    frame.moveCenter(mainWindow->frameGeometry().center());
    move(frame.topLeft());
    if (windowHandle() && mainWindow->windowHandle())
        windowHandle()->setTransientParent(mainWindow->windowHandle());
}

void ReviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    placeOverMainWindow();
    showToday();
}

void ReviewWindow::showToday() {
    // Setting the date builds the board through the date-change handler; building once more
    // would give the same board. Only a date that is already today needs the build here.
    if (dateEdit->value() == QDateTime(station.today(), QTime(0, 0)))
        rebuildBoard();
    else
        dateEdit->setDate(station.today());
}

void ReviewWindow::dateChanged() {
    // The build itself closes the served-patients query, binds the new date and opens it.
    rebuildBoard();
}

void ReviewWindow::rebuildBoard() {
    tiles->rebuild();
}

void ReviewWindow::analysisClicked(Tile* tile) {
    if (tiles->lastVisitAnalysisCount() == 0)
        return;
    selection = tile->userData().value<AnalysisTileKeys>();
    selectedTicket = tile->text(tileSlot::ticket);
}

void ReviewWindow::closeClicked() {
    close();
}

void ReviewWindow::unvalidateClicked() {
    station.callWorkflow().unvalidate(selection, selectedTicket, *tiles);
}

void ReviewWindow::keyPressEvent(QKeyEvent* event) {
    // The window has no key of its own: only "Retour" and the close box close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
