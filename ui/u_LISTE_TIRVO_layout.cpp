// The main window's widgets as its window definition lays them out: made once, placed again at
// every resize. Its behaviour is in u_LISTE_TIRVO.cpp.
#include "ui/u_LISTE_TIRVO.h"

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

// Makes a right-bar tool button whose face and caption colours both go through winColor. The
// object name is set from the given name so the button can be found by name later.
QToolButton* barButton(QWidget* parent, const char* name, const char* caption,
                       const QString& picture, int face, int text) {
    QToolButton* button =
        iconButton(parent, shown(caption), picture, {winColor(face), winColor(text)});
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Makes a named child widget with the translucent-background attribute switched off; the header,
// middle area and the docked columns are all built on these panels.
QWidget* plainPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    return panel;
}

} // namespace

// Builds every widget, then places them. The order matters: createRightBar parents Panel3 to
// Panel6, which createMiddle makes. The tab order needs cxDateEdit2, cxButton3 and cxButton8 to
// exist already. placeComponents must come last because it sets the geometry of every widget made
// here.
void TLISTE_TIRVO::createComponents() {
    setWindowTitle(QStringLiteral("Appel Patients - Laboratoire d'analyses"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/appel16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/appel32.png"), QSize(32, 32));
    setWindowIcon(icon);
    setLayoutDirection(Qt::LeftToRight);
    setFont(pixelFont(QStringLiteral("Arabic Transparent"), 16, true));
    fillBackground(this, winColor(colors::windowTeal));
    // The 954×606 client size has to be set before placeComponents runs, since that method works
    // out every position from width() and height().
    resize(clientWidth, clientHeight);

    createHeader();
    createMiddle();
    createRightBar();
    dxStatusBar1 = new StationStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));

    // The date field is first in tab order, so it holds the focus when the window is activated.
    setTabOrder(cxDateEdit2, cxButton3);
    setTabOrder(cxButton3, cxButton8);
    // This first placement uses the size set above; later placements follow the window's current
    // size.
    placeComponents();
}

void TLISTE_TIRVO::createHeader() {
    Panel5 = plainPanel(this, "Panel5");
    cxButton3 =
        new QPushButton(QStringLiteral("Mettre à jour la liste des patients ( F9 )"), Panel5);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setFont(calibriBold(16));
    cxButton3->setCursor(Qt::PointingHandCursor);
    const QColor refresh = winColor(colors::refreshButton);
    // The pressed state uses the refresh colour darkened by a factor of 130, so it shows a visibly
    // deeper shade of the same hue. Focus is drawn as a dotted white border because the normal
    // border is removed.
    cxButton3->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                            "none; } QPushButton:pressed { background: %2; }"
                                            "QPushButton:focus { border: 1px dotted white; }")
                                 .arg(refresh.name(), refresh.darker(130).name()));
    connect(cxButton3, &QPushButton::clicked, this, &TLISTE_TIRVO::cxButton3Click);

    Label2 = new QLabel(QStringLiteral("Date de Travail"), Panel5);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(calibriBold(19));
    Label2->setStyleSheet(QStringLiteral("color: white;"));
    // The label is sized to its text here so that placeComponents can read its width() and
    // height() to right-align and centre it.
    Label2->adjustSize();

    cxDateEdit2 = new DateEdit(Panel5);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setFont(calibriBold(19));
    cxDateEdit2->setColors(winColor(colors::dateField), winColor(colors::amber));
    connect(cxDateEdit2, &DateEdit::closeUp, this, &TLISTE_TIRVO::cxDateEdit2PropertiesCloseUp);
}

void TLISTE_TIRVO::createMiddle() {
    Panel6 = plainPanel(this, "Panel6");
    Categories = new TileControl(Panel6);
    Categories->setObjectName(QStringLiteral("Categories"));
    TileBoard::applyAreaSettings(Categories, QSize(150, 60));
    // Only the Categories group is kept in a member; the group added to Liste_ANA below is not
    // stored.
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
    // StrongFocus lets the validate button take focus by both tab and click, which the tab chain
    // in createComponents relies on.
    cxButton8->setFocusPolicy(Qt::StrongFocus);
    cxButton8->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: black; border: "
                                            "none; } QToolButton:pressed { color: white; }"
                                            "QToolButton:focus { border: 1px dotted black; }")
                                 .arg(winColor(colors::amber).name()));
    connect(cxButton8, &QToolButton::clicked, this, &TLISTE_TIRVO::cxButton8Click);
}

void TLISTE_TIRVO::createRightBar() {
    // Panel3 is a child of Panel6, so the right bar is positioned inside the middle area rather
    // than the whole window.
    Panel3 = plainPanel(Panel6, "Panel3");
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo70x45.png")));
    using namespace colors;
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

void TLISTE_TIRVO::placeComponents() {
    // At the default 954×606 size, inner is 954 − 6 = 948 and middleHeight is 606 − 6 − 37 − 19 =
    // 544.
    const int inner = width() - 2 * borderWidth;
    const int middleHeight = height() - 2 * borderWidth - headerHeight - statusHeight;

    Panel5->setGeometry(borderWidth, borderWidth, inner, headerHeight);
    cxButton3->setGeometry(0, 0, 570, headerHeight - 3);
    // The date field and the analysis column (Panel1) share this left edge and the 141 px width,
    // so they line up. At the default size, dateLeft is 948 − 75 − 141 = 732.
    const int dateLeft = inner - rightBarWidth - analysisColumnWidth;
    cxDateEdit2->setGeometry(dateLeft, 4, analysisColumnWidth, 27);
    // The label sits 8 px left of the date field and is centred in the 34 px-tall button row. For
    // a label 23 px tall, y = (34 − 23) / 2 = 5 with integer division.
    Label2->move(dateLeft - 8 - Label2->width(), (headerHeight - 3 - Label2->height()) / 2);

    Panel6->setGeometry(borderWidth, borderWidth + headerHeight, inner, middleHeight);
    // Categories keeps a fixed 730×550 size whatever the window size. At the default size, Panel9
    // starts at 732 − 8 = 724, so the patient tiles reach under the gap and the columns. That
    // overlap is why the raise calls follow.
    Categories->setGeometry(0, 0, 730, 550);
    Panel3->setGeometry(inner - rightBarWidth, 0, rightBarWidth, middleHeight);
    Panel1->setGeometry(dateLeft, 0, analysisColumnWidth, middleHeight);
    Panel9->setGeometry(dateLeft - gapWidth, 0, gapWidth, middleHeight);
    Liste_ANA->setGeometry(0, 0, 141, 479);
    // Panel10 fills the bottom 71 px of the analysis column (y = 473 at the default size). It
    // overlaps the last 6 px of Liste_ANA's fixed 479 px height, and because Panel10 was created
    // after Liste_ANA it is stacked above it.
    Panel10->setGeometry(0, middleHeight - 71, analysisColumnWidth, 71);
    cxButton8->setGeometry(0, 0, analysisColumnWidth, 71);
    // The docked columns lie over the patient area where they meet it.
    Panel9->raise();
    Panel1->raise();
    Panel3->raise();

    Image1->setGeometry(0, 0, rightBarWidth, 67);
    // The bar buttons stack under the 67 px logo: cxButton4 at y 67, cxButton5 at 164 after a 4 px
    // gap, and cxButton2 at 263 after an 8 px gap, ending at 356. cxButton1 is anchored to the
    // bottom instead, matching the validate button's 71 px row.
    cxButton4->setGeometry(0, 67, rightBarWidth, 93);
    cxButton5->setGeometry(0, 67 + 93 + 4, rightBarWidth, 91);
    cxButton2->setGeometry(0, 67 + 93 + 4 + 91 + 8, rightBarWidth, 93);
    cxButton1->setGeometry(0, middleHeight - 71, rightBarWidth, 71);

    // The status bar fills the strip above the bottom border, at y = 606 − 3 − 19 = 584 at the
    // default size.
    dxStatusBar1->setGeometry(borderWidth, height() - borderWidth - statusHeight, inner,
                              statusHeight);
}
