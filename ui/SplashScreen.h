#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

class QWidget;
class SplashWindow;

// The rectangle that spans all monitors.
QRect virtualDesktop(const QList<QRect>& screens);

// Top left corner of a window centred on the desktop, never left of it or above it.
QPoint splashPosition(const QRect& desktop, const QSize& window);

// Fills bitmap with the image's pixels premultiplied by their alpha: 32 bits a pixel, bytes blue,
// green, red, alpha on little-endian (QImage::Format_ARGB32_Premultiplied). Each colour becomes
// floor(c * f) with f the double nearest to alpha / 255, the product taken exactly. Images
// without an alpha channel are converted to RGBA first.
void makePremultipliedBitmap(QImage& bitmap, const QImage& image);

// A borderless window that shows an image with per-pixel transparency in the middle of the
// desktop. It knows nothing of the rest of the program.
class SplashScreen {
public:
    SplashScreen();
    explicit SplashScreen(const QImage& picture);
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // The held image; setting it copies the given one, which stays the caller's.
    const QImage& image() const { return heldImage; }
    void setImage(const QImage& picture);

    // Shows the image and returns once it is on screen, so that the caller may block the thread.
    void show(bool stayOnTop);
    // Hides the window; the window and the image stay until the splash is destroyed.
    void close();

    // The splash's own window, for those who need to look at it.
    QWidget* window() const;

private:
    void applyImage();

    QImage heldImage;
    std::unique_ptr<SplashWindow> splashWindow;
};
