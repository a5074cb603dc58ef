// Draws every picture of the program (splash logo, window icons, button pictures) so that they
// can be remade after a change of style. Usage: make_images <output folder>
// Style: flat shapes, teal 0,126,153 / white / amber; button pictures are white with a dark teal
// outline so they read on the green, black and amber button faces alike.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Every picture draws with these four colours. Teal's lighter() variants give the bubbles and the
// back screen.
const QColor teal(0, 126, 153);
const QColor darkTeal(0, 70, 86);
const QColor amber(255, 184, 28);
const QColor white(255, 255, 255);
// The family is asked for by name; if it is not installed, Qt's font matching picks another, which
// changes the text widths in the logo and small logo.
const QString fontFamily = QStringLiteral("Carlito");

// A QImage starts with undefined pixels, so it is filled transparent before anything is drawn.
// Uncovered areas stay see-through in the PNG.
QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Failure is reported with the full path and returned, not thrown. main goes on to the remaining
// pictures.
bool save(const QImage& image, const QString& folder, const QString& name) {
    // Straight (not premultiplied) ARGB is what the PNG writer stores as 8-bit RGBA.
    const QString path = QDir(folder).filePath(name);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The laboratory flask of the emblem, in a 50 x 56 box.
// A closed outline through the given corners.
QPainterPath polygon(std::initializer_list<QPointF> corners) {
    // closeSubpath joins the last corner back to the first, so the outline pen strokes all sides.
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(corners)));
    path.closeSubpath();
    return path;
}

// The shape is symmetric about x = 25 in the 50 x 56 box (19/31, 5/45, 10/40). The neck runs from
// y 8 to 21, and the quadratic curves round the bottom corners at y 53.
QPainterPath flaskBody() {
    QPainterPath path;
    path.moveTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(5, 45);
    path.quadTo(2, 53, 10, 53);
    path.lineTo(40, 53);
    path.quadTo(48, 53, 45, 45);
    path.lineTo(31, 21);
    path.lineTo(31, 8);
    path.closeSubpath();
    return path;
}

QPainterPath flaskRim() {
    QPainterPath path;
    // The rim spans x 14.5 to 35.5, centred on 25, and y 3 to 9. It overlaps the top of the neck
    // at y 8, so the two read as one piece.
    path.addRoundedRect(QRectF(14.5, 3, 21, 6), 3, 3);
    return path;
}

// The liquid: the part of the body below a gentle wave.
QPainterPath flaskLiquid() {
    QPainterPath wave;
    // The region runs from the wave line down to y 56 across the full 50 width. It is a large
    // cutter, not the liquid itself.
    wave.moveTo(0, 35);
    wave.cubicTo(12, 31, 22, 39, 30, 35);
    wave.cubicTo(38, 31, 44, 34, 50, 33);
    wave.lineTo(50, 56);
    wave.lineTo(0, 56);
    wave.closeSubpath();
    // Intersecting with the body trims the cutter to the flask's inside, so the liquid follows the
    // curved bottom.
    return flaskBody().intersected(wave);
}

// Flask in white with amber liquid and two bubbles, for use on teal.
void drawFlask(QPainter& painter, const QColor& liquid) {
    // There is no outline; shapes are filled in order, so the rim, the liquid and then the bubbles
    // each cover what came before.
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawPath(flaskBody());
    painter.drawPath(flaskRim());
    painter.setBrush(liquid);
    painter.drawPath(flaskLiquid());
    painter.setBrush(teal.lighter(150));
    painter.drawEllipse(QPointF(22.5, 28.5), 2.2, 2.2);
    painter.drawEllipse(QPointF(27.5, 24.5), 1.4, 1.4);
}

// Emblem: a teal disc ringed in amber with the flask in it, in a 100 x 100 box.
void drawEmblem(QPainter& painter) {
    // The 4-wide pen on radius 47 covers 45 to 49. The teal disc of radius 42 leaves a transparent
    // gap between them.
    painter.setPen(QPen(amber, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(50, 50), 47, 47);
    painter.setPen(Qt::NoPen);
    painter.setBrush(teal);
    painter.drawEllipse(QPointF(50, 50), 42, 42);
    painter.save();
    // The flask point (25, 29) lands on the centre: 50 − 25·1.15 = 21.25 plus 25·1.15 = 28.75
    // gives 50, and likewise 16.65 + 33.35 gives 50. save and restore keep this transform from
    // reaching the caller.
    painter.translate(50 - 25 * 1.15, 50 - 29 * 1.15);
    painter.scale(1.15, 1.15);
    drawFlask(painter, amber);
    painter.restore();
}

// A soft shadow: the shape's coverage blurred by three box passes (close to a Gaussian).
QImage blurredShadow(const QImage& shape, int radius, const QColor& colour) {
    const int width = shape.width();
    const int height = shape.height();
    // Only the alpha of each pixel is used, as coverage from 0 to 1. The shape's colour plays no
    // part.
    std::vector<double> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = qAlpha(shape.pixel(x, y)) / 255.0;

    std::vector<double> next(alpha.size());
    // Each pass averages 2·radius+1 neighbours along one axis. For radius 5 that is 11 taps, and
    // six passes in all at 600 x 400.
    auto pass = [&](bool horizontal) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int sx = horizontal ? x + k : x;
                    const int sy = horizontal ? y : y + k;
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                        sum += alpha[size_t(sy) * width + sx];
                }
                // Samples outside the image count as zero, but the divisor stays 2·radius+1, so
                // the shadow fades toward the image edges.
                next[size_t(y) * width + x] = sum / (2 * radius + 1);
            }
        }
        // The swap makes alpha hold the result. Every element of next is rewritten on the next
        // pass, so it needs no clearing.
        alpha.swap(next);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }

    QImage shadow(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Full coverage gives the colour's own alpha; the logo's 110 yields at most 110. The
            // format is not premultiplied, so RGB stays the plain colour.
            const int a = int(std::lround(alpha[size_t(y) * width + x] * colour.alpha()));
            shadow.setPixel(x, y, qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    return shadow;
}

QFont boldFont(double pixelSize) {
    QFont font(fontFamily);
    font.setBold(true);
    // setPixelSize takes whole pixels, so 22.5 would become 23. Pixel sizes keep text in image
    // pixels, whatever the screen density.
    font.setPixelSize(int(std::lround(pixelSize)));
    return font;
}

// 600 x 400: a white card with a soft shadow, the emblem and the product name.
QImage makeLogo() {
    // The card leaves 24 at each side (24 + 552 = 576 of 600). Its bottom edge at 368 leaves 32
    // below for the shadow.
    const QRectF card(24, 16, 552, 352);
    const double cornerRadius = 36;
    QImage image = blankImage(600, 400);

    QImage shape = blankImage(600, 400);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // The shape is drawn 7 lower than the card, so the blurred shadow shows mostly under the
        // bottom edge.
        painter.drawRoundedRect(card.translated(0, 7), cornerRadius, cornerRadius);
    }
    const QImage shadow = blurredShadow(shape, 5, QColor(0, 45, 56, 110));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The shadow is drawn first and the white card over it, so only the blur outside the card
    // stays visible.
    painter.drawImage(0, 0, shadow);

    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);

    // Teal foot band with the amber accent line above it.
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, cornerRadius, cornerRadius);
    QPainterPath band;
    // The band runs from y 318 to the card bottom at 368. Intersecting it with the rounded card
    // path keeps the card's bottom corners round.
    band.addRect(QRectF(card.left(), 318, card.width(), card.bottom() - 318));
    painter.setBrush(teal);
    painter.drawPath(cardPath.intersected(band));
    painter.setBrush(amber);
    // The stripe's y 312 to 318 lies above where the corner curves begin (368 − 36 = 332). Its
    // square ends therefore stay within the card.
    painter.drawRect(QRectF(card.left(), 312, card.width(), 6));

    painter.save();
    // The 100 box scaled by 1.56 is 156 wide, so shifting left by 78 centres it on x 300. It runs
    // from y 40 to 196, where the title box begins.
    painter.translate(300 - 78, 40);
    painter.scale(1.56, 1.56);
    drawEmblem(painter);
    painter.restore();

    painter.setFont(boldFont(64));
    painter.setPen(teal);
    painter.drawText(QRectF(card.left(), 196, card.width(), 80), Qt::AlignCenter,
                     QStringLiteral("Appel Patients"));

    QFont small = boldFont(22);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(small);
    painter.setPen(white);
    // The subtitle is centred in the same rectangle as the teal band, y 318 to 368.
    painter.drawText(QRectF(card.left(), 318, card.width(), card.bottom() - 318), Qt::AlignCenter,
                     QStringLiteral("Laboratoire d'analyses médicales"));
    // Painting is ended before the image is returned, so all drawing is in it.
    painter.end();
    return image;
}

// Window icon: a teal rounded square with the flask.
QImage makeAppIcon(int size) {
    QImage image = blankImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The design is drawn in 32 units and scaled, so the 16, 32, 48 and 256 pixel icons share it.
    // At 16, one unit is half a pixel.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(teal);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 7, 7);
    // This centres the half-size flask: 16 − 12.5 = 3.5 and 16 − 14.25 = 1.75, so (25, 28.5) lands
    // on (16, 16). The flask here has no bubbles.
    painter.translate(16 - 25 * 0.5, 16 - 28.5 * 0.5);
    painter.scale(0.5, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawPath(flaskBody());
    painter.drawPath(flaskRim());
    painter.setBrush(amber);
    painter.drawPath(flaskLiquid());
    return image;
}

// 70 x 45 for the teal bar of the main window: the flask and the name on two lines, in white.
QImage makeSmallLogo() {
    QImage image = blankImage(70, 45);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.save();
    // At 0.6 the 50 x 56 flask becomes 30 x 33.6, spanning x 1 to 31 and y 5 to 38.6. The text
    // starts at x 30.
    painter.translate(1, 5);
    painter.scale(0.6, 0.6);
    drawFlask(painter, amber);
    painter.restore();

    painter.setFont(boldFont(15));
    painter.setPen(white);
    // The two lines occupy y 4 to 22 and 21 to 37, both left-aligned at x 30 in a 40-wide box.
    painter.drawText(QRectF(30, 4, 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Appel"));
    painter.setFont(boldFont(12));
    painter.setPen(amber);
    painter.drawText(QRectF(30, 21, 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Patients"));
    return image;
}

// 50 x 56 white emblem for the teal clock band of the public display: outlined flask, solid liquid.
QImage makeWhiteEmblem() {
    QImage image = blankImage(50, 56);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 3.2 pen falls outside the body path, so the outline reaches about 1.6 beyond the
    // filled shapes.
    painter.setPen(QPen(white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flaskBody());
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawPath(flaskRim());
    // The liquid is filled solid white over the lower outline. The bubbles above it are solid
    // white too, inside the open body.
    painter.drawPath(flaskLiquid());
    painter.drawEllipse(QPointF(22.5, 28), 2.2, 2.2);
    painter.drawEllipse(QPointF(27.5, 23.5), 1.5, 1.5);
    return image;
}

// Button pictures share one pen and fill: white shapes edged in dark teal.
QPen outlinePen(double width = 1.6) {
    // Round caps and joins keep the thin corners of the 32 pixel pictures from spiking.
    return QPen(darkTeal, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A line drawn amber (or another colour) over a wider dark teal line, so it has an edge too.
void drawEdgedLine(QPainter& painter, const QPainterPath& path, const QColor& colour,
                   double width) {
    painter.setBrush(Qt::NoBrush);
    // The wide pen is drawn first so the coloured line covers its middle. This leaves a 1.2 dark
    // edge on each side; the reverse order would hide the colour.
    painter.setPen(QPen(darkTeal, width + 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QImage makeIcon(void (*draw)(QPainter&)) {
    // Each button picture draws in 32 x 32 pixel units, with antialiasing already on.
    QImage image = blankImage(32, 32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

void drawSpeaker(QPainter& painter) {
    const QPainterPath body = polygon({{3, 12}, {9, 12}, {17, 5}, {17, 27}, {9, 20}, {3, 20}});
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawPath(body);

    QPainterPath waves;
    // arcMoveTo starts each arc at 50° without a line from the previous point. arcTo then sweeps
    // −100°, clockwise to −50°, so both arcs open toward the right. Rectangles 10 and 18 wide give
    // the two sizes.
    waves.arcMoveTo(QRectF(13, 10, 10, 12), 50);
    waves.arcTo(QRectF(13, 10, 10, 12), 50, -100);
    waves.arcMoveTo(QRectF(12, 5, 18, 22), 50);
    waves.arcTo(QRectF(12, 5, 18, 22), 50, -100);
    drawEdgedLine(painter, waves, amber, 2.2);
}

void drawListWindow(QPainter& painter) {
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawRoundedRect(QRectF(2.5, 3.5, 25, 21), 2.5, 2.5);
    painter.setBrush(teal);
    // The teal bar, 5 high, is drawn with the outline pen still set, on top of the window's upper
    // edge.
    painter.drawRect(QRectF(2.5, 3.5, 25, 5));
    painter.setPen(QPen(teal, 1.8, Qt::SolidLine, Qt::RoundCap));
    // Each row is a short bullet (x 6 to 8) and a longer line (x 10.5 to 23), at y 12.5, 16.5 and
    // 20.5.
    for (double y : {12.5, 16.5, 20.5}) {
        painter.drawLine(QPointF(6, y), QPointF(8, y));
        painter.drawLine(QPointF(10.5, y), QPointF(23, y));
    }

    const QPainterPath pointer =
        polygon({{17, 14}, {17, 29}, {20.5, 25.5}, {23.5, 31}, {26, 29.8}, {23.2, 24.5}, {28, 24}});
    painter.setPen(outlinePen(1.5));
    painter.setBrush(amber);
    painter.drawPath(pointer);
}

void drawMonitor(QPainter& painter, QPointF origin, const QColor& screen) {
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawRoundedRect(QRectF(origin, QSizeF(19, 14)), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(screen);
    // The screen is inset 2.5 on each side of the 19 x 14 frame, leaving 14 x 9.
    painter.drawRect(QRectF(origin + QPointF(2.5, 2.5), QSizeF(14, 9)));
}

void drawScreens(QPainter& painter) {
    drawMonitor(painter, QPointF(2.5, 3.5), teal.lighter(140));
    // The front monitor is drawn second and covers part of the back one. It spans x 10.5 to 29.5,
    // so the stand at x 16 to 24 is centred under it, starting at its bottom, 10.5 + 14 = 24.5.
    drawMonitor(painter, QPointF(10.5, 10.5), teal);
    painter.setPen(outlinePen());
    painter.setBrush(white);
    const QPainterPath stand = polygon({{17.5, 24.5}, {22.5, 24.5}, {24, 28.5}, {16, 28.5}});
    painter.drawPath(stand);
    painter.setPen(QPen(amber, 2, Qt::SolidLine, Qt::RoundCap));
    // The amber line at y 17.5 lies across the front screen, which spans x 13 to 27 and y 13 to
    // 22.
    painter.drawLine(QPointF(15.5, 17.5), QPointF(24.5, 17.5));
}

void drawHouse(QPainter& painter) {
    const QPainterPath house = polygon(
        {{16, 3.5}, {29, 15.5}, {25.5, 15.5}, {25.5, 28.5}, {6.5, 28.5}, {6.5, 15.5}, {3, 15.5}});
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawPath(house);
    painter.setBrush(amber);
    // The door spans x 13 to 19, centred on 16. It ends at 28.5, the floor line.
    painter.drawRoundedRect(QRectF(13, 19, 6, 9.5), 1, 1);
}

void drawCheck(QPainter& painter) {
    painter.setPen(outlinePen());
    painter.setBrush(teal);
    painter.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    QPainterPath tick;
    tick.moveTo(9, 16.5);
    tick.lineTo(14, 21.5);
    tick.lineTo(23.5, 11);
    painter.setBrush(Qt::NoBrush);
    // The tick is a stroke only; the brush was cleared so the path is not filled as a triangle.
    painter.setPen(QPen(white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

void drawBackArrow(QPainter& painter) {
    const QPainterPath arrow =
        polygon({{3, 16}, {14, 5}, {14, 11.5}, {28.5, 11.5}, {28.5, 20.5}, {14, 20.5}, {14, 27}});
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawPath(arrow);
}

void drawClock(QPainter& painter) {
    painter.setPen(outlinePen());
    painter.setBrush(white);
    painter.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    painter.setPen(QPen(teal, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; hour += 3) {
        // hour 0, 3, 6 and 9 give 0°, 90°, 180° and 270°. sin gives x and −cos gives y, so 0
        // points up and angles run clockwise. Each tick runs from radius 9.5 to 11.5.
        const double angle = hour * M_PI / 6;
        painter.drawLine(QPointF(16 + 9.5 * std::sin(angle), 16 - 9.5 * std::cos(angle)),
                         QPointF(16 + 11.5 * std::sin(angle), 16 - 11.5 * std::cos(angle)));
    }
    painter.setPen(QPen(darkTeal, 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 16), QPointF(16, 8.5));
    painter.setPen(QPen(teal, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 16), QPointF(21.5, 19));
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    // The amber hub is drawn last so it covers where the two hands meet.
    painter.drawEllipse(QPointF(16, 16), 2.2, 2.2);
}

} // namespace

int main(int argc, char* argv[]) {
    // Fonts need a GUI application, but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The result of mkpath is not read here. A folder that cannot be made shows up as save errors.
    QDir().mkpath(folder);

    // save is called before "&& ok" so every picture is still written after a failure; "ok &&
    // save" would skip the rest.
    bool ok = save(makeLogo(), folder, QStringLiteral("logo.png"));
    ok = save(makeAppIcon(16), folder, QStringLiteral("appel16.png")) && ok;
    ok = save(makeAppIcon(32), folder, QStringLiteral("appel32.png")) && ok;
    // Only for the desktop's icon theme; the windows use the two above.
    ok = save(makeAppIcon(48), folder, QStringLiteral("appel48.png")) && ok;
    ok = save(makeAppIcon(256), folder, QStringLiteral("appel256.png")) && ok;
    ok = save(makeSmallLogo(), folder, QStringLiteral("logo70x45.png")) && ok;
    ok = save(makeWhiteEmblem(), folder, QStringLiteral("emblem50x56.png")) && ok;
    ok = save(makeIcon(drawSpeaker), folder, QStringLiteral("speaker32.png")) && ok;
    ok = save(makeIcon(drawListWindow), folder, QStringLiteral("list32.png")) && ok;
    ok = save(makeIcon(drawScreens), folder, QStringLiteral("screens32.png")) && ok;
    ok = save(makeIcon(drawHouse), folder, QStringLiteral("house32.png")) && ok;
    ok = save(makeIcon(drawCheck), folder, QStringLiteral("validate32.png")) && ok;
    ok = save(makeIcon(drawBackArrow), folder, QStringLiteral("back32.png")) && ok;
    ok = save(makeIcon(drawClock), folder, QStringLiteral("clock32.png")) && ok;
    // The exit code is 1 if any picture failed to save, 2 for a wrong argument count, otherwise 0.
    return ok ? 0 : 1;
}
