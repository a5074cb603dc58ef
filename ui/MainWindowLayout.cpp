// The main window's widgets as its window definition lays them out: made once, placed again at
// every resize. Its behaviour is in MainWindow.cpp.
#include "ui/MainWindow.h"

#include "board/TileBoard.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TileControl.h"
#include "platform/widgets/WindowLook.h"
#include "ui/StationStatusBar.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Starting size only: placeComponents works from the live width() and height(). At this size,
// inner = 954 - 2·3 = 948 and the middle height is 606 - 6 - 37 - 19 = 544.
constexpr int clientWidth = 954;
constexpr int clientHeight = 606;
// The margin kept on every side: the header, the middle panel and the status bar are all inset by
// it.
constexpr int borderWidth = 3;
constexpr int headerHeight = 37;
constexpr int statusHeight = 19;
// Both docked columns are measured from the right edge of the inner width, and the date field
// shares the analysis column's left edge and width.
constexpr int rightBarWidth = 75;
constexpr int analysisColumnWidth = 141;
constexpr int gapWidth = 8;

// Captions are kept as the window definition stores them; Qt breaks lines at LF only.
QString shown(const char* caption) {
    // For example, "Liste des\r\nTirvos" becomes "Liste des\nTirvos", so the button shows two
    // lines.
    return QString::fromUtf8(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Builds a right-bar button through iconButton, turning the face and caption colour numbers into
// colours with winColor. It sets the object name so the button can be looked up by name.
QToolButton* barButton(QWidget* parent, const char* name, const char* caption,
                       const QString& picture, int face, int text) {
    QToolButton* button =
        iconButton(parent, shown(caption), picture, {winColor(face), winColor(text)});
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The translucent-background attribute is turned off, so the panel is painted as an opaque widget
// inside the teal window.
QWidget* plainPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    return panel;
}

} // namespace

// The order matters. The right bar is a child of middlePanel, so createMiddle must run first, and
// placeComponents dereferences every widget pointer, so it comes last.
void MainWindow::createComponents() {
    setWindowTitle(QStringLiteral("Appel Patients - Laboratoire d'analyses"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/appel16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/appel32.png"), QSize(32, 32));
    setWindowIcon(icon);
    setLayoutDirection(Qt::LeftToRight);
    // Set on the window, this font is inherited by every child that does not set its own.
    setFont(pixelFont(QStringLiteral("Arabic Transparent"), 16, true));
    fillBackground(this, winColor(colors::windowTeal));
    resize(clientWidth, clientHeight);

    createHeader();
    createMiddle();
    createRightBar();
    statusBar = new StationStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));

    // The date field is first in tab order, so it holds the focus when the window is activated.
    setTabOrder(dateEdit, refreshButton);
    // Tab moves from the refresh button to "Valider Patient". This needs that button's StrongFocus
    // policy.
    setTabOrder(refreshButton, validatePatientButton);
    // Runs once here so that every widget has a geometry before the first show.
    placeComponents();
}

void MainWindow::createHeader() {
    headerPanel = plainPanel(this, "headerPanel");
    refreshButton =
        new QPushButton(QStringLiteral("Mettre à jour la liste des patients ( F9 )"), headerPanel);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setFont(calibriBold(16));
    refreshButton->setCursor(Qt::PointingHandCursor);
    const QColor refresh = winColor(colors::refreshButton);
    // With the border removed, the dotted border is the only sign of keyboard focus. darker(130)
    // gives the pressed face about 1/1.3 of the brightness.
    refreshButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: "
                       "none; } QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 1px dotted white; }")
            .arg(refresh.name(), refresh.darker(130).name()));
    connect(refreshButton, &QPushButton::clicked, this, &MainWindow::refreshClicked);

    dateCaption = new QLabel(QStringLiteral("Date de Travail"), headerPanel);
    dateCaption->setObjectName(QStringLiteral("dateCaption"));
    dateCaption->setFont(calibriBold(19));
    dateCaption->setStyleSheet(QStringLiteral("color: white;"));
    // Sized to its text now, because placeComponents reads the caption's width and height to
    // right-align it against the date field.
    dateCaption->adjustSize();

    dateEdit = new DateEdit(headerPanel);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setFont(calibriBold(19));
    dateEdit->setColors(winColor(colors::dateField), winColor(colors::amber));
    // The board follows the date only when the calendar closes, not on each typed change.
    connect(dateEdit, &DateEdit::closeUp, this, &MainWindow::calendarClosed);
}

void MainWindow::createMiddle() {
    middlePanel = plainPanel(this, "middlePanel");
    patientTiles = new TileControl(middlePanel);
    patientTiles->setObjectName(QStringLiteral("patientTiles"));
    TileBoard::applyAreaSettings(patientTiles, QSize(150, 60));
    // Only the patient group's pointer is kept. The analysis area's group is added below but not
    // stored.
    patientGroup = patientTiles->addGroup(QStringLiteral("patientGroup"));
    analysisSpacer = plainPanel(middlePanel, "analysisSpacer");
    analysisColumn = plainPanel(middlePanel, "analysisColumn");
    analysisTiles = new TileControl(analysisColumn);
    analysisTiles->setObjectName(QStringLiteral("analysisTiles"));
    TileBoard::applyAreaSettings(analysisTiles, QSize(140, 63));
    analysisTiles->addGroup(QStringLiteral("analysisGroup"));
    validatePanel = plainPanel(analysisColumn, "validatePanel");
    validatePatientButton = new QToolButton(validatePanel);
    validatePatientButton->setObjectName(QStringLiteral("validatePatientButton"));
    validatePatientButton->setText(QStringLiteral("Valider Patient"));
    validatePatientButton->setIcon(QIcon(QStringLiteral(":/images/validate32.png")));
    validatePatientButton->setIconSize(QSize(32, 32));
    validatePatientButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    validatePatientButton->setFont(calibriBold(16));
    validatePatientButton->setCursor(Qt::PointingHandCursor);
    // StrongFocus lets the button take focus from both Tab and clicks, so it can sit in the tab
    // order set up in createComponents.
    validatePatientButton->setFocusPolicy(Qt::StrongFocus);
    validatePatientButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: black; border: "
                       "none; } QToolButton:pressed { color: white; }"
                       "QToolButton:focus { border: 1px dotted black; }")
            .arg(winColor(colors::amber).name()));
    connect(validatePatientButton, &QToolButton::clicked, this,
            &MainWindow::validatePatientClicked);
}

void MainWindow::createRightBar() {
    // Being a child of middlePanel, the bar's coordinates are relative to that panel, and it spans
    // the full middle height.
    rightBar = plainPanel(middlePanel, "rightBar");
    logoImage = new QLabel(rightBar);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setAlignment(Qt::AlignCenter);
    logoImage->setPixmap(QPixmap(QStringLiteral(":/images/logo70x45.png")));
    using namespace colors;
    recallButton =
        barButton(rightBar, "recallButton", "TIRVO", QStringLiteral(":/images/speaker32.png"),
                  barButtonFace, orangeCaption);
    recallButton->setToolTip(shown("2eme\r\nEcran"));
    reviewButton = barButton(rightBar, "reviewButton", "Liste des\r\nTirvos",
                             QStringLiteral(":/images/list32.png"), barButtonFace, 0xFFFFFF);
    displayButton =
        barButton(rightBar, "displayButton", "2eme\r\nEcran",
                  QStringLiteral(":/images/screens32.png"), barButtonFace, orangeCaption);
    displayButton->setToolTip(shown("2eme\r\nEcran"));
    closeButton = barButton(rightBar, "closeButton", "Quitter",
                            QStringLiteral(":/images/house32.png"), 0, greenCaption);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(recallButton, &QToolButton::clicked, this, &MainWindow::recallClicked);
    connect(reviewButton, &QToolButton::clicked, this, &MainWindow::reviewClicked);
    connect(displayButton, &QToolButton::clicked, this, &MainWindow::displayClicked);
    connect(closeButton, &QToolButton::clicked, this, &MainWindow::closeClicked);
}

void MainWindow::placeComponents() {
    // At 954×606: inner = 948 and middleHeight = 544.
    const int inner = width() - 2 * borderWidth;
    const int middleHeight = height() - 2 * borderWidth - headerHeight - statusHeight;

    headerPanel->setGeometry(borderWidth, borderWidth, inner, headerHeight);
    refreshButton->setGeometry(0, 0, 570, headerHeight - 3);
    // For example, 948 - 75 - 141 = 732. The date field and the analysis column both start at this
    // x.
    const int dateLeft = inner - rightBarWidth - analysisColumnWidth;
    dateEdit->setGeometry(dateLeft, 4, analysisColumnWidth, 27);
    // The caption's right edge sits 8 px left of the date field. It is centred vertically in the
    // 34 px the refresh button takes.
    dateCaption->move(dateLeft - 8 - dateCaption->width(),
                      (headerHeight - 3 - dateCaption->height()) / 2);

    middlePanel->setGeometry(borderWidth, borderWidth + headerHeight, inner, middleHeight);
    patientTiles->setGeometry(0, 0, 730, 550);
    rightBar->setGeometry(inner - rightBarWidth, 0, rightBarWidth, middleHeight);
    analysisColumn->setGeometry(dateLeft, 0, analysisColumnWidth, middleHeight);
    analysisSpacer->setGeometry(dateLeft - gapWidth, 0, gapWidth, middleHeight);
    analysisTiles->setGeometry(0, 0, 141, 479);
    // Bottom-aligned: at 544 px this is y = 473. The close button in the right bar uses the same y
    // and height, so the two bottoms line up.
    validatePanel->setGeometry(0, middleHeight - 71, analysisColumnWidth, 71);
    validatePatientButton->setGeometry(0, 0, analysisColumnWidth, 71);
    // The docked columns lie over the patient area where they meet it.
    analysisSpacer->raise();
    analysisColumn->raise();
    rightBar->raise();

    logoImage->setGeometry(0, 0, rightBarWidth, 67);
    // Stacked downward: logo 0–67, recall 67–160, then a 4 px gap, review 164–255, then an 8 px
    // gap, display 263–356.
    recallButton->setGeometry(0, 67, rightBarWidth, 93);
    reviewButton->setGeometry(0, 67 + 93 + 4, rightBarWidth, 91);
    displayButton->setGeometry(0, 67 + 93 + 4 + 91 + 8, rightBarWidth, 93);
    closeButton->setGeometry(0, middleHeight - 71, rightBarWidth, 71);

    // At 606 px high, the bar sits at y = 606 - 3 - 19 = 584.
    statusBar->setGeometry(borderWidth, height() - borderWidth - statusHeight, inner, statusHeight);
}
