#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QScreen;
class QWidget;

// Puts the public display on its screen: the one named in the settings when it is connected;
// otherwise, with several screens, one that does not hold the main window; otherwise it stays
// where it is. When the screen it was put on is unplugged, the windowing system moves the window
// elsewhere; when that screen comes back, the window goes back to it.
class DisplayScreen : public QObject {
    Q_OBJECT
public:
    explicit DisplayScreen(QWidget* publicDisplay);

    void setScreenName(const QString& name) { wanted = name; }
    const QString& screenName() const { return wanted; }
    void setMainWindow(const QWidget* window) { mainWindow = window; }
    // Full screen rather than maximised, on the chosen screen or else the one it is on; kept so
    // when that screen changes size or goes (then on the primary screen until it comes back).
    void setFullScreen(bool on) { fullScreen = on; }

    QScreen* chosenScreen() const;
    // Moves the display onto the chosen screen and fills it; call it before showing.
    void place();
    // The name of the screen the display was last put on.
    const QString& placedOn() const { return placedName; }

private:
    void screenAdded(QScreen* screen);
    void screenRemoved(QScreen* screen);
    void fill(QScreen* screen);

    QWidget* display;
    const QWidget* mainWindow = nullptr;
    QString wanted;
    QString placedName;
    bool fullScreen = false;
    QPointer<QScreen> filled;
};
