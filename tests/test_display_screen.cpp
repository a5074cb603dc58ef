// The public display's screen: named, else the one without the main window, and back on its
// screen when that screen is plugged in again. Two virtual screens of Qt's offscreen platform,
// plugged and unplugged through its configuration.
#include "WidgetParts.h"
#include "ui/DisplayScreen.h"
#include "ui/PublicDisplay.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <qpa/qplatformnativeinterface.h>

namespace {

// Each virtual screen is 1920 × 1080 at 96 dpi with a device pixel ratio of 1. Only x differs, so
// screens placed at 0 and 1920 sit side by side.
QJsonObject screen(const QString& name, int x) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), 0},
                       {QStringLiteral("width"), 1920},
                       {QStringLiteral("height"), 1080},
                       {QStringLiteral("logicalDpi"), 96},
                       {QStringLiteral("logicalBaseDpi"), 96},
                       {QStringLiteral("dpr"), 1}};
}

// The desk screen is always present, and the TV is added at x 1920 only when it is plugged. With
// no frame margins, a window's geometry can be compared directly with a screen's rectangle.
QJsonObject configuration(bool withTv) {
    QJsonArray screens{screen(QStringLiteral("DESK"), 0)};
    if (withTv)
        screens.append(screen(QStringLiteral("HDMI-TV"), 1920));
    return QJsonObject{{QStringLiteral("synchronousWindowSystemEvents"), true},
                       {QStringLiteral("windowFrameMargins"), false},
                       {QStringLiteral("screens"), screens}};
}

// Plugs or unplugs the second screen.
void setScreens(bool withTv) {
    // The offscreen platform's own hook, called with its native interface.
    using Setter = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // The hook is returned as an untyped pointer and cast to the setter's signature before the
    // call.
    auto set = reinterpret_cast<Setter>(native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(set);
    set(configuration(withTv), native);
    // The screen list updates through events, so the count is polled until it reaches 2 or 1.
    QTRY_COMPARE(QGuiApplication::screens().size(), withTv ? 2 : 1);
}

// Returns null when no connected screen has that name; callers check the result before using it.
QScreen* named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

} // namespace

class TestDisplayScreen : public QObject {
    Q_OBJECT

private:
    // One main window serves every test; init plugs the TV back in and returns the window to the
    // desk screen before each one.
    QWidget mainWindow;

    void putMainWindowOn(const QString& name) {
        QScreen* s = named(name);
        QVERIFY(s);
        mainWindow.setScreen(s);
        // The window is inset 100 pixels on every side, 1720 × 880 at (100,100) on the desk, so it
        // lies wholly within one screen.
        mainWindow.setGeometry(s->geometry().adjusted(100, 100, -100, -100));
    }

private slots:
    void init() {
        setScreens(true);
        putMainWindowOn(QStringLiteral("DESK"));
        mainWindow.show();
    }

    void twoScreensOnTheOneWithoutTheMainWindow_data() {
        QTest::addColumn<QString>("mainScreen");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // An empty setting picks the screen without the main window. A connected name wins even if
        // the main window is on that screen. An unknown name, such as DP-9, falls back to the
        // screen without the main window.
        QTest::newRow("main on desk") << "DESK"
                                      << ""
                                      << "HDMI-TV";
        QTest::newRow("main on tv") << "HDMI-TV"
                                    << ""
                                    << "DESK";
        QTest::newRow("named") << "DESK"
                               << "DESK"
                               << "DESK";
        QTest::newRow("named, not connected") << "DESK"
                                              << "DP-9"
                                              << "HDMI-TV";
    }

    void twoScreensOnTheOneWithoutTheMainWindow() {
        QFETCH(QString, mainScreen);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        putMainWindowOn(mainScreen);
        PublicDisplay display;
        display.screenChoice().setMainWindow(&mainWindow);
        display.screenChoice().setScreenName(setting);
        display.screenChoice().place();
        display.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.screen()->name(), expected);
        // Maximized, the display covers the chosen screen's available geometry.
        QCOMPARE(display.geometry(), named(expected)->availableGeometry());
    }

    void oneScreenStaysWhereItIs() {
        setScreens(false);
        PublicDisplay display;
        display.screenChoice().setMainWindow(&mainWindow);
        // With a single screen nothing is chosen, whether or not a screen is named; a null result
        // leaves the window where it is.
        QCOMPARE(display.screenChoice().chosenScreen(), nullptr);
        display.screenChoice().setScreenName(QStringLiteral("HDMI-TV"));
        QCOMPARE(display.screenChoice().chosenScreen(), nullptr);
    }

    void backOnItsScreenWhenPluggedAgain_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("no setting") << "";
        QTest::newRow("named") << "HDMI-TV";
    }

    void backOnItsScreenWhenPluggedAgain() {
        QFETCH(QString, setting);
        PublicDisplay display;
        display.screenChoice().setMainWindow(&mainWindow);
        display.screenChoice().setScreenName(setting);
        display.screenChoice().place();
        display.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.screen()->name(), QStringLiteral("HDMI-TV"));

        setScreens(false); // the TV is unplugged: the window goes to the remaining screen
        // The move follows the screen removal through events, so it is polled rather than read
        // once.
        QTRY_COMPARE(display.screen()->name(), QStringLiteral("DESK"));
        setScreens(true); // and comes back when it is plugged in again
        QTRY_COMPARE(display.screen()->name(), QStringLiteral("HDMI-TV"));
        // Back on the TV, the maximized window refills the TV's available geometry.
        QTRY_COMPARE(display.geometry(), named(QStringLiteral("HDMI-TV"))->availableGeometry());
        QVERIFY(display.isVisible());
    }

    // The waiting room's way: full screen on its screen, the whole screen (not only its
    // available part), on another screen while it is unplugged and back on it after.
    void fullScreenOnItsScreenWhenPluggedAgain() {
        PublicDisplay display;
        display.screenChoice().setFullScreen(true);
        display.screenChoice().setScreenName(QStringLiteral("HDMI-TV"));
        display.screenChoice().place();
        display.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.screen()->name(), QStringLiteral("HDMI-TV"));
        // Full screen is compared with the screen's whole geometry rather than its available part.
        QCOMPARE(display.geometry(), named(QStringLiteral("HDMI-TV"))->geometry());

        setScreens(false);
        QTRY_COMPARE(display.screen()->name(), QStringLiteral("DESK"));
        QTRY_COMPARE(display.geometry(), named(QStringLiteral("DESK"))->geometry());
        setScreens(true);
        QTRY_COMPARE(display.screen()->name(), QStringLiteral("HDMI-TV"));
        QTRY_COMPARE(display.geometry(), named(QStringLiteral("HDMI-TV"))->geometry());
        QVERIFY(display.isFullScreen());
    }

    void hiddenDisplayIsPlacedAtItsNextShowing() {
        PublicDisplay display;
        display.screenChoice().setMainWindow(&mainWindow);
        display.screenChoice().place();
        // placedOn reports the screen chosen even though the window has not been shown yet.
        QCOMPARE(display.screenChoice().placedOn(), QStringLiteral("HDMI-TV"));
        setScreens(false);
        setScreens(true); // plugged while hidden: nothing moves now
        QVERIFY(!display.isVisible());
        // Placement is asked for again before showing, and it picks the TV, which was plugged back
        // in while the window was hidden.
        display.screenChoice().place();
        display.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QCOMPARE(display.screen()->name(), QStringLiteral("HDMI-TV"));
    }
};

int main(int argc, char** argv) {
    // Two screens from the start, side by side.
    QTemporaryDir dir;
    // The temporary directory lives until main returns, so the file stays readable throughout the
    // run.
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QJsonDocument(configuration(true)).toJson());
    file.close();
    // Set before the application is built, because the platform and its screens are chosen when
    // QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestDisplayScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display_screen.moc"
