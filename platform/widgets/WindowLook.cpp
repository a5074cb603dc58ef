/*
 * Helpers that give the station's widgets their look: background and text colours are set through
 * the widget's palette, and flat tool buttons get a stylesheet built from an IconButtonLook.
 */
#include "platform/widgets/WindowLook.h"

#include "platform/widgets/Fonts.h"

#include <QIcon>
#include <QPalette>
#include <QToolButton>

void fillBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without autoFillBackground, a child widget does not paint the Window colour it was just
    // given.
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QToolButton* iconButton(QWidget* parent, const QString& caption, const QString& picture,
                        const IconButtonLook& look) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(look.captionUnderIcon ? Qt::ToolButtonTextUnderIcon
                                                     : Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(calibriBold(16));
    // An invalid face colour leaves the button transparent both at rest and pressed, so the
    // parent's background shows through. A valid face is darkened by darker(130) while pressed,
    // which divides its brightness by 1.3: a brightness of 200 drops to about 154.
    const QString face = look.face.isValid() ? look.face.name() : QStringLiteral("transparent");
    const QString pressed =
        look.face.isValid() ? look.face.darker(130).name() : QStringLiteral("transparent");
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; }"
                                         "QToolButton:pressed { background: %3; }")
                              .arg(face, look.caption.name(), pressed));
    return button;
}
