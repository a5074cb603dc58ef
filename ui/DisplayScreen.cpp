#include "ui/DisplayScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

DisplayScreen::DisplayScreen(QWidget* publicDisplay)
    : QObject(publicDisplay), display(publicDisplay) {
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &DisplayScreen::screenAdded);
}

QScreen* DisplayScreen::chosenScreen() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!wanted.isEmpty())
        for (QScreen* screen : screens)
            if (screen->name() == wanted)
                return screen;
    if (screens.size() < 2 || !mainWindow)
        return nullptr;
    // The main window's screen is the one holding its centre.
    const QPoint centre = mainWindow->frameGeometry().center();
    QScreen* mainScreen = QGuiApplication::screenAt(centre);
    if (!mainScreen)
        mainScreen = mainWindow->screen();
    for (QScreen* screen : screens)
        if (screen != mainScreen)
            return screen;
    return nullptr;
}

void DisplayScreen::place() {
    QScreen* screen = chosenScreen();
    if (!screen)
        return;
    placedName = screen->name();
    fill(screen);
}

void DisplayScreen::screenAdded(QScreen* screen) {
    const bool ours =
        screen->name() == placedName || (!wanted.isEmpty() && screen->name() == wanted);
    if (!ours || !display->isVisible())
        return;
    placedName = screen->name();
    fill(screen);
}

void DisplayScreen::fill(QScreen* screen) {
    const bool shown = display->isVisible();
    // A maximised window keeps its screen: unmaximise, move, then maximise there.
    if (shown)
        display->showNormal();
    display->setScreen(screen);
    display->setGeometry(screen->availableGeometry());
    if (shown)
        display->showMaximized();
}
