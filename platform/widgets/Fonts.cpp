#include "platform/widgets/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void registerStationFonts() {
    // Only the regular face: the package's bold file draws regular strokes, and once registered
    // it would be chosen for every bold Tahoma that does not come through stationFace().
    // Without it, such a font is at least emboldened.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma))
        QFontDatabase::addApplicationFont(tahoma);
    // Same metrics as the faces the windows were designed with; the Arabic face comes after, so
    // Arabic letters asked of these families are still drawn joined.
    QFont::insertSubstitutions(QStringLiteral("Calibri"),
                               {QStringLiteral("Carlito"), QLatin1String(arabicFamily)});
    QFont::insertSubstitutions(QStringLiteral("Arabic Transparent"),
                               {QStringLiteral("Liberation Sans"), QLatin1String(arabicFamily)});
    // Where the Tahoma package is missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QLatin1String(tahomaBoldFamily));
}

QFont stationFace(const QString& family, bool bold) {
    const bool tahomaBold =
        bold && family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0;
    QFont font(tahomaBold ? QLatin1String(tahomaBoldFamily) : family);
    font.setBold(bold);
    return font;
}

QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font = stationFace(family, bold);
    font.setPixelSize(pixels);
    return font;
}

QFont calibriBold(int pixels) {
    return pixelFont(QStringLiteral("Calibri"), pixels, true);
}
