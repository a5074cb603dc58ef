#pragma once

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

// The colours of the station's windows, as the window definitions store them (red in the low
// byte, blue in the high byte); see winColor.
namespace colors {
inline constexpr int windowTeal = 10059264;     // RGB 0,126,153: background of every window
inline constexpr int dateField = 14548991;      // RGB 255,255,221
inline constexpr int amber = 52479;             // RGB 255,204,0: focused date, "Valider Patient"
inline constexpr int refreshButton = 8927;      // RGB 223,34,0
inline constexpr int barButtonFace = 171344;    // RGB 80,157,2
inline constexpr int orangeCaption = 2676223;   // RGB 255,213,40: bar captions, status message
inline constexpr int greenCaption = 60157;      // RGB 253,234,0: "Quitter", "Retour"
inline constexpr int adminText = 4128670;       // RGB 158,255,62
inline constexpr int serverText = 120058;       // RGB 250,212,1
inline constexpr int devalidateButton = 166470; // RGB 70,138,2
} // namespace colors

// Fills a window or panel with a plain colour.
void fillBackground(QWidget* widget, const QColor& color);
// The colour a label's or a panel's text is drawn in.
void setTextColor(QWidget* widget, const QColor& color);

// The flat icon buttons of the main and review windows: a 32-pixel picture with its caption under
// it or beside it, bold Calibri, plain face and caption colours, darker while pressed.
struct IconButtonLook {
    QColor face; // an invalid colour: no face of its own
    QColor caption;
    bool captionUnderIcon = true;
};
QToolButton* iconButton(QWidget* parent, const QString& caption, const QString& picture,
                        const IconButtonLook& look);
