/*
 * Gives each entry a window-wide shortcut on the main window, and a context menu on the logo that
 * lists every entry with its shortcut.
 */
#include "ui/LogoMenu.h"

#include <QLabel>
#include <QMenu>
#include <QShortcut>

void installLogoMenu(QWidget* mainWindow, QLabel* logo, std::vector<LogoMenuEntry> entries) {
    for (const LogoMenuEntry& entry : entries) {
        auto* shortcut = new QShortcut(entry.shortcut, mainWindow);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, mainWindow, entry.open);
    }
    logo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(logo, &QWidget::customContextMenuRequested, mainWindow,
                     [logo, entries](const QPoint& at) {
                         QMenu menu(logo);
                         for (const LogoMenuEntry& entry : entries) {
                             QAction* action = menu.addAction(entry.caption, entry.open);
                             action->setShortcut(entry.shortcut);
                         }
                         menu.exec(logo->mapToGlobal(at));
                     });
}
