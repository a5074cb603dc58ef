/*
 * Places the public display window on a screen and keeps it there as screens come and go. place()
 * picks a screen through chosenScreen(): the named screen if connected, otherwise, with two or
 * more screens, the first one not holding the main window. It records that screen's name in
 * placedName and hands the screen to fill(). screenAdded() sends the visible display back to a
 * screen matching placedName or the wanted name. In full-screen mode, screenRemoved() moves it to
 * the first remaining screen.
 */
#include "ui/DisplayScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

DisplayScreen::DisplayScreen(QWidget* publicDisplay)
    : QObject(publicDisplay), display(publicDisplay) {
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &DisplayScreen::screenAdded);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DisplayScreen::screenRemoved);
}

QScreen* DisplayScreen::chosenScreen() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!wanted.isEmpty())
        for (QScreen* screen : screens)
            if (screen->name() == wanted)
                return screen;
    // With one screen, or no main window given, there is nothing to avoid, so no screen is chosen.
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
    // Full screen still needs a screen: the display's own, else the primary one.
    if (!screen && fullScreen)
        screen = display->screen() ? display->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    placedName = screen->name();
    fill(screen);
}

void DisplayScreen::screenAdded(QScreen* screen) {
    const bool ours =
        screen->name() == placedName || (!wanted.isEmpty() && screen->name() == wanted);
    // A screen plugged in while the display is hidden is ignored; place() decides at the next
    // showing.
    if (!ours || !display->isVisible())
        return;
    placedName = screen->name();
    fill(screen);
}

void DisplayScreen::screenRemoved(QScreen* screen) {
    if (!fullScreen || screen != filled || !display->isVisible())
        return;
    for (QScreen* other : QGuiApplication::screens())
        if (other != screen) {
            // placedName stays: the screen to go back to when it comes again.
            fill(other);
            return;
        }
}

void DisplayScreen::fill(QScreen* screen) {
    const bool shown = display->isVisible();
    if (fullScreen) {
        // Only the filled screen's signals stay connected, so a resize of the previous screen no
        // longer refills the display.
        if (filled)
            disconnect(filled, nullptr, this, nullptr);
        filled = screen;
        connect(screen, &QScreen::geometryChanged, this, [this, screen] {
            if (display->isVisible())
                fill(screen);
        });
        display->setScreen(screen);
        // With no window manager nothing else sizes the window: it takes the whole screen itself.
        display->setGeometry(screen->geometry());
        if (shown)
            display->showFullScreen();
        return;
    }
    // A maximised window keeps its screen: unmaximise, move, then maximise there.
    if (shown)
        display->showNormal();
    display->setScreen(screen);
    display->setGeometry(screen->availableGeometry());
    if (shown)
        display->showMaximized();
}
