// The splash: exact premultiplication, placement on the virtual desktop, and the window it shows.

#include "StationTestMain.h"
#include "ui/SplashScreen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <bit>
#include <cstdint>

namespace {

// GCC's 128-bit integer, which ISO C++ lacks: a * 2^k below needs more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

// floor(c * f) with f the double nearest to a / 255, in integers only: f = m / 2^k with m of 53
// bits, m = a * 2^k / 255 rounded to nearest (never a tie: 255 is odd).
int exactPremultiplied(int c, int a) {
    // Alpha 0 gives 0 for any colour.
    if (a == 0)
        return 0;
    // k is the smallest shift for which a·2^k/255 reaches 2^52, so m gets 53 bits like a double's
    // significand. For a = 255 the quotient is 2^k, so k = 52, m = 2^52 and f is exactly 1.
    int k = 0;
    while ((static_cast<Wide>(a) << k) / 255 < (std::uint64_t(1) << 52))
        ++k;
    // Taking twice the quotient and then (twice + 1) / 2 rounds to nearest in integers. For a =
    // 255: twice = 2^53, so m = 2^52.
    const Wide twice = (static_cast<Wide>(a) << (k + 1)) / 255;
    const Wide m = (twice + 1) / 2;
    // c ≤ 255 and m < 2^53, so the product stays below 2^61. The right shift by k is the floor.
    // For a = 255 this returns c unchanged.
    return int((c * m) >> k);
}

// A non-premultiplied ARGB32 pixel, so the colour set is the colour handed to
// makePremultipliedBitmap.
QImage onePixel(QRgb pixel) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, pixel);
    return image;
}

// The current screens' geometries: the input against which the shown window's position is checked.
QList<QRect> screenGeometries() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    return screens;
}

} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void premultipliesListedPixels_data();
    void premultipliesListedPixels();
    void premultipliesEveryAlphaAndColourExactly();
    void convertsImagesWithoutAlpha_data();
    void convertsImagesWithoutAlpha();
    void placesOnVirtualDesktop_data();
    void placesOnVirtualDesktop();
    void keepsItsOwnCopyOfTheImage();
    void showsBorderlessSizedAndCentred_data();
    void showsBorderlessSizedAndCentred();
    void closeHidesButKeepsWindowAndImage();
    void capturedWindowHasTheLogosTransparency();
};

void TestSplash::premultipliesListedPixels_data() {
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QByteArray>("bytes"); // blue, green, red, alpha

    QTest::newRow("transparent is four zero bytes")
        << qRgba(255, 128, 7, 0) << QByteArray("\0\0\0\0", 4);
    QTest::newRow("opaque keeps its colours")
        << qRgba(10, 20, 30, 255) << QByteArray("\x1e\x14\x0a\xff", 4);
    // A = 128 turning 255 into 127 shows the product is floored after multiplying by the double
    // nearest a/255, which here lies just below 128/255.
    QTest::newRow("A=128 turns 255 into 127")
        << qRgba(255, 255, 255, 128) << QByteArray("\x7f\x7f\x7f\x80", 4);
    QTest::newRow("A=1 turns 255 into 0") << qRgba(255, 255, 255, 1) << QByteArray("\0\0\0\x01", 4);
    QTest::newRow("A=85 turns 3 into 0") << qRgba(3, 3, 3, 85) << QByteArray("\0\0\0\x55", 4);
    QTest::newRow("A=5 turns 51 into 0") << qRgba(51, 51, 51, 5) << QByteArray("\0\0\0\x05", 4);
    QTest::newRow("A=51 turns 5 into 1") << qRgba(5, 5, 5, 51) << QByteArray("\x01\x01\x01\x33", 4);
    QTest::newRow("channels stay in place")
        << qRgba(255, 3, 5, 51) << QByteArray("\x01\0\x33\x33", 4);
}

void TestSplash::premultipliesListedPixels() {
    QFETCH(QRgb, pixel);
    QFETCH(QByteArray, bytes);
    // The expected bytes are in memory order, which matches the 32-bit pixel layout only on
    // little-endian machines.
    if constexpr (std::endian::native != std::endian::little)
        QSKIP("the byte order blue, green, red, alpha is that of little-endian machines");

    QImage bitmap;
    makePremultipliedBitmap(bitmap, onePixel(pixel));
    QCOMPARE(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bitmap.constBits()), 4), bytes);
}

// Rows are alphas and columns are colours, covering all 65,536 pairs. Red, green and blue get c,
// 255 - c and 7c mod 256, so each channel is checked with different values against
// exactPremultiplied.
void TestSplash::premultipliesEveryAlphaAndColourExactly() {
    // Pixel (c, a) carries alpha a and a different colour value in each channel.
    QImage image(256, 256, QImage::Format_ARGB32);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            image.setPixel(c, a, qRgba(c, 255 - c, (c * 7) % 256, a));

    QImage bitmap;
    makePremultipliedBitmap(bitmap, image);
    QCOMPARE(bitmap.size(), image.size());
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const QRgb in = image.pixel(c, a);
            // Reads the stored 32-bit words straight from the scanline.
            const QRgb out = reinterpret_cast<const QRgb*>(bitmap.constScanLine(a))[c];
            const auto where = qPrintable(QStringLiteral("A=%1 c=%2").arg(a).arg(c));
            QVERIFY2(qAlpha(out) == a, where);
            QVERIFY2(qRed(out) == exactPremultiplied(qRed(in), a), where);
            QVERIFY2(qGreen(out) == exactPremultiplied(qGreen(in), a), where);
            QVERIFY2(qBlue(out) == exactPremultiplied(qBlue(in), a), where);
        }
    }
}

// Images without an alpha channel must come out opaque. The palette row uses its semi-transparent
// entry: 200, 100 and 50 at alpha 128 floor to 100, 50 and 25.
void TestSplash::convertsImagesWithoutAlpha_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRgb>("expected");

    QImage rgb(1, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(10, 20, 30));
    QTest::newRow("truecolour") << rgb << qRgba(10, 20, 30, 255);

    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(90);
    QTest::newRow("greyscale") << grey << qRgba(90, 90, 90, 255);

    QImage palette(1, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(200, 100, 50, 255), qRgba(200, 100, 50, 128)});
    palette.setPixel(0, 0, 1);
    QTest::newRow("palette with transparency") << palette << qRgba(100, 50, 25, 128);
}

void TestSplash::convertsImagesWithoutAlpha() {
    QFETCH(QImage, image);
    QFETCH(QRgb, expected);
    QImage bitmap;
    makePremultipliedBitmap(bitmap, image);
    QCOMPARE(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(bitmap.pixel(0, 0), expected);
}

// The expected position is the bounding rectangle's centre minus half the window, rounded down,
// held at the desktop's top left. One screen: (1920 - 600) / 2 = 660 and (1080 - 400) / 2 = 340.
// Left screen: x runs from -1280 across 3200, so -1280 + 1300 = 20. Wider only: x is held at 0,
// while y is (600 - 400) / 2 = 100.
void TestSplash::placesOnVirtualDesktop_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("one screen") << QList<QRect>{{0, 0, 1920, 1080}} << QSize(600, 400)
                                << QPoint(660, 340);
    QTest::newRow("odd sizes round down")
        << QList<QRect>{{0, 0, 1025, 769}} << QSize(601, 401) << QPoint(212, 184);
    QTest::newRow("two side by side: centred on the pair")
        << QList<QRect>{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}} << QSize(600, 400)
        << QPoint(1620, 340);
    QTest::newRow("two of different heights")
        << QList<QRect>{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}} << QSize(600, 400)
        << QPoint(1300, 340);
    QTest::newRow("second screen on the left")
        << QList<QRect>{{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}} << QSize(600, 400)
        << QPoint(20, 340);
    QTest::newRow("larger than the desktop: held at its top left")
        << QList<QRect>{{100, 50, 800, 600}} << QSize(1000, 700) << QPoint(100, 50);
    QTest::newRow("wider only: held at the left edge")
        << QList<QRect>{{0, 0, 800, 600}} << QSize(1000, 400) << QPoint(0, 100);
}

void TestSplash::placesOnVirtualDesktop() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, window);
    QFETCH(QPoint, position);
    // virtualDesktop merges the screens into the one rectangle that splashPosition centres on.
    QCOMPARE(splashPosition(virtualDesktop(screens), window), position);
}

// Changes to the caller's image after construction or setImage must not reach the splash. A
// default-built splash has a null image but already owns a hidden window.
void TestSplash::keepsItsOwnCopyOfTheImage() {
    QImage mine = onePixel(qRgba(1, 2, 3, 4));
    SplashScreen splash(mine);
    mine.setPixel(0, 0, qRgba(9, 9, 9, 9));
    QCOMPARE(splash.image().pixel(0, 0), qRgba(1, 2, 3, 4));

    splash.setImage(mine);
    mine.fill(Qt::transparent);
    QCOMPARE(splash.image().pixel(0, 0), qRgba(9, 9, 9, 9));

    const SplashScreen empty;
    QVERIFY(empty.image().isNull());
    QVERIFY(empty.window() != nullptr);
    QVERIFY(!empty.window()->isVisible());
}

void TestSplash::showsBorderlessSizedAndCentred_data() {
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("stay on top") << true;
    QTest::newRow("ordinary window") << false;
}

void TestSplash::showsBorderlessSizedAndCentred() {
    QFETCH(bool, stayOnTop);
    // The resource logo is expected to be 600 × 400. The size and position checks below rely on
    // that.
    const QImage logo(QStringLiteral(":/LOGO"));
    QCOMPARE(logo.size(), QSize(600, 400));

    SplashScreen splash(logo);
    // The window must always be frameless and stay on top only when asked. It takes the image's
    // size and the same centred position as placesOnVirtualDesktop.
    splash.show(stayOnTop);
    const QWidget* form = splash.window();
    QVERIFY(form->isVisible());
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), stayOnTop);
    QCOMPARE(form->size(), QSize(600, 400));
    QCOMPARE(form->pos(), splashPosition(virtualDesktop(screenGeometries()), QSize(600, 400)));
}

// close only hides: the same window pointer and the same image remain, and a later show reuses
// that window.
void TestSplash::closeHidesButKeepsWindowAndImage() {
    const QImage logo(QStringLiteral(":/LOGO"));
    SplashScreen splash(logo);
    splash.show(true);
    const QWidget* form = splash.window();
    splash.close();
    QCOMPARE(splash.window(), form);
    QVERIFY(!form->isVisible());
    QCOMPARE(splash.image(), logo);

    // Shown again, it is the same window.
    splash.show(false);
    QCOMPARE(splash.window(), form);
    QVERIFY(form->isVisible());
}

void TestSplash::capturedWindowHasTheLogosTransparency() {
    // Every captured pixel must equal makePremultipliedBitmap's result for the logo, so the window
    // draws the bitmap unchanged, alpha included.
    const QImage logo = QImage(QStringLiteral(":/LOGO")).convertToFormat(QImage::Format_ARGB32);
    SplashScreen splash(logo);
    splash.show(true);

    // The offscreen platform keeps no alpha in its window surfaces; grab() paints the window onto a
    // transparent surface, which is what a compositor receives.
    const QImage capture =
        splash.window()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(capture.size(), logo.size());

    QImage expected;
    makePremultipliedBitmap(expected, logo);
    int transparent = 0, partial = 0, opaque = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const int a = qAlpha(logo.pixel(x, y));
            (a == 0 ? transparent : a == 255 ? opaque : partial) += 1;
            QVERIFY2(capture.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
    // The logo has all three kinds, in the places one expects.
    QVERIFY(transparent > 0 && partial > 0 && opaque > 0);
    // The corner must be fully transparent, the centre opaque, and the point at 300,372 partly
    // transparent.
    QCOMPARE(qAlpha(capture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(capture.pixel(300, 200)), 255);
    QVERIFY(qAlpha(capture.pixel(300, 372)) > 0 && qAlpha(capture.pixel(300, 372)) < 255);
}

STATION_TEST_MAIN(TestSplash)
#include "test_splash.moc"
