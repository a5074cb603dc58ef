/*
 * Builds and runs the review window of served patients for one working date: a header band with
 * the date field and two buttons, above a patient tile area and an analysis column. The
 * constructor prepares the station's review statements and hands them, with the tile areas, to a
 * TileBoard. It also registers the window with the station's live board so the tiles rebuild while
 * the window is open, and the destructor removes that registration. Showing the window brings the
 * date to today, which leads to a rebuild. A click on an analysis tile stores its keys and ticket,
 * and the un-validation button passes them with the board to the station's calls.
 */
#include "ui/uF_liste_patient.h"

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

// The starting client size; placeComponents works from the actual width and height, so after a
// resize only the patient area and the analysis column keep these fixed sizes.
constexpr int clientWidth = 856;
constexpr int clientHeight = 580;
constexpr int borderWidth = 1;
constexpr int headerHeight = 49;
// Also fixes where cxButton2 ends in the header.
constexpr QSize patientAreaSize(677, 531);
constexpr int analysisColumnWidth = 171;
constexpr int spacerWidth = 8;

} // namespace

// The dialog has no Qt parent: `over` is kept only to centre the window on it and make it
// transient for it, so the window is not deleted along with it.
TF_liste_patient::TF_liste_patient(Station& session, QWidget* over)
    : QDialog(nullptr), station(session), mainWindow(over) {
    // A closed window has nothing more to show: it goes with its queries instead of staying
    // hidden until the program ends.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the board is made, since the board's parts are the tile areas and group
    // created here.
    createComponents();

    // A database that does not answer stops the window from being made.
    statements = station.prepareReview();

    // The board borrows the three tile areas and the statements' queries; it reads the working
    // date from the date field as a QDateTime value.
    tiles = std::make_unique<TileBoard>(TileBoard::Parts{
        .kind = BoardKind::Served,
        .patientTiles = Categories,
        .patientGroup = Groupe1,
        .analysisTiles = Liste_ANA,
        .patients = statements.patients.get(),
        .analyses = statements.analyses.get(),
        .boardAnalyses = statements.boardAnalyses.get(),
        .workingDate = [this] { return cxDateEdit2->value(); },
        .analysisClicked = [this](Tile* tile) { ArticlesClick(tile); },
        .built = {},
        // Its board reads on this thread: a review day is small, and closing the window while it
        // waited for rows would delete the board under the wait.
        .readInBackground = nullptr,
        .clickRefused = {},
    });
    // The live board gets the window's date, a check that is true while the station's calls are
    // busy or this board is still building, and a rebuild that keeps the view; the returned id is
    // what the destructor unfollows.
    followerId =
        station.live().follow({[this] { return cxDateEdit2->date(); },
                               [this] { return station.calls().busy() || tiles->isBuilding(); },
                               [this] { tiles->rebuildKeepingView(); }});

    connect(cxDateEdit2, &DateEdit::valueChanged, this,
            &TF_liste_patient::cxDateEdit2PropertiesEditValueChanged);
    connect(cxButton1, &QToolButton::clicked, this, &TF_liste_patient::cxButton1Click);
    connect(cxButton2, &QToolButton::clicked, this, &TF_liste_patient::cxButton2Click);
}

TF_liste_patient::~TF_liste_patient() {
    station.live().unfollow(followerId);
}

void TF_liste_patient::open(Station& station, QWidget* over) {
    auto* window = new TF_liste_patient(station, over);
    // Nothing may touch the window after exec returns, because WA_DeleteOnClose has already
    // deleted it.
    window->exec();
}

void TF_liste_patient::createComponents() {
    setWindowTitle(QStringLiteral("Liste TIRVO"));
    // CustomizeWindowHint drops the default decorations, so only the title, system menu and close
    // box are shown, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(pixelFont(QStringLiteral("Tahoma"), 11, false));
    fillBackground(this, winColor(colors::windowTeal));
    resize(clientWidth, clientHeight);

    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    cxButton1 = iconButton(Panel5, QStringLiteral("Retour"), QStringLiteral(":/images/back32.png"),
                           {QColor(), winColor(colors::greenCaption), false});
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setCursor(Qt::PointingHandCursor);

    Label1 = new QLabel(QStringLiteral("Date de Travail"), Panel5);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(calibriBold(19));
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->adjustSize();

    cxDateEdit2 = new DateEdit(Panel5);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setDateOnly(true);
    cxDateEdit2->setFont(calibriBold(19));
    cxDateEdit2->setColors(winColor(colors::dateField), Qt::yellow);

    cxButton2 = iconButton(Panel5, QStringLiteral("dévalider D'tirvo"),
                           QStringLiteral(":/images/clock32.png"),
                           {winColor(colors::devalidateButton), Qt::yellow, false});
    cxButton2->setObjectName(QStringLiteral("cxButton2"));

    Label4 = new QLabel(QStringLiteral("0"), Panel5);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->hide();
    Label5 = new QLabel(QStringLiteral("0"), Panel5);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->hide();

    Categories = new TileControl(this);
    Categories->setObjectName(QStringLiteral("Categories"));
    // Patient tiles are 150×50 and analysis tiles 170×80.
    TileBoard::applyAreaSettings(Categories, QSize(150, 50));
    Groupe1 = Categories->addGroup(QStringLiteral("Groupe1"));
    Panel9 = new QWidget(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setAutoFillBackground(true);
    Liste_ANA = new TileControl(this);
    Liste_ANA->setObjectName(QStringLiteral("Liste_ANA"));
    TileBoard::applyAreaSettings(Liste_ANA, QSize(170, 80));
    Liste_ANA->addGroup(QStringLiteral("dxTileControlGroup1"));
    placeComponents();
}

void TF_liste_patient::placeComponents() {
    // At 856×580: inner is 854, below is 50 and areaHeight is 529; Liste_ANA starts at x 684 and
    // Panel9 at x 676, while the patient area runs from x 1 to 678, so they overlap by 2 px.
    const int inner = width() - 2 * borderWidth;
    const int below = borderWidth + headerHeight;
    const int areaHeight = height() - borderWidth - below;

    Panel5->setGeometry(borderWidth, borderWidth, inner, headerHeight);
    cxButton1->setGeometry(0, 0, 105, headerHeight);
    // Centred vertically using the height that adjustSize gave the label.
    Label1->move(cxButton1->width() + 12, (headerHeight - Label1->height()) / 2);
    cxDateEdit2->setGeometry(Label1->x() + Label1->width() + 8, 11, 132, 27);
    // The button ends where the patient area ends.
    cxButton2->setGeometry(patientAreaSize.width() - 187, (headerHeight - 44) / 2, 187, 44);

    Categories->setGeometry(QRect(QPoint(borderWidth, below), patientAreaSize));
    Liste_ANA->setGeometry(width() - borderWidth - analysisColumnWidth, below, analysisColumnWidth,
                           areaHeight);
    Panel9->setGeometry(Liste_ANA->x() - spacerWidth, below, spacerWidth, areaHeight);
    // The docked columns lie over the patient area where they meet it.
    Panel9->raise();
    Liste_ANA->raise();
}

void TF_liste_patient::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeComponents();
}

void TF_liste_patient::placeOverMainWindow() {
    QRect frame = frameGeometry();
    if (!mainWindow)
        return;
    frame.moveCenter(mainWindow->frameGeometry().center());
    move(frame.topLeft());
    // Both native windows must already exist; otherwise the window is only centred.
    if (windowHandle() && mainWindow->windowHandle())
        windowHandle()->setTransientParent(mainWindow->windowHandle());
}

void TF_liste_patient::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events coming from the window system, such as a restore, neither move the window nor
    // reload the board.
    if (event->spontaneous())
        return;
    placeOverMainWindow();
    FormShow();
}

void TF_liste_patient::FormShow() {
    // Setting the date builds the board through the date-change handler; building once more
    // would give the same board. Only a date that is already today needs the build here.
    if (cxDateEdit2->value() == QDateTime(station.today(), QTime(0, 0)))
        Liste_pat();
    else
        cxDateEdit2->setDate(station.today());
}

void TF_liste_patient::cxDateEdit2PropertiesEditValueChanged() {
    // The build itself closes the served-patients query, binds the new date and opens it.
    Liste_pat();
}

void TF_liste_patient::Liste_pat() {
    tiles->rebuild();
}

void TF_liste_patient::ArticlesClick(Tile* Sender) {
    // When the last visit has no analyses, the click is ignored and the previous selection stays.
    if (tiles->lastVisitAnalysisCount() == 0)
        return;
    selection = Sender->userData().value<AnalysisTileKeys>();
    selectedTicket = Sender->text(tileSlot::ticket);
    Label4->setText(Sender->text(tileSlot::visitCode));
    Label5->setText(Sender->text(tileSlot::analysisType));
}

void TF_liste_patient::cxButton1Click() {
    close();
}

void TF_liste_patient::cxButton2Click() {
    // Until an analysis is clicked, selection is empty and selectedTicket is blank, and both are
    // passed on as they are.
    station.calls().unvalidate(selection, selectedTicket, *tiles);
}

void TF_liste_patient::keyPressEvent(QKeyEvent* event) {
    // The window has no key of its own: only "Retour" and the close box close it.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key and not passing it on keeps QDialog from rejecting the window on
        // Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
