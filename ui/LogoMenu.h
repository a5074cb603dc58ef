#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

// A window of the station reached from the main window: an entry of the logo's context menu and
// a keyboard shortcut.
struct LogoMenuEntry {
    QString caption;
    QKeySequence shortcut;
    std::function<void()> open;
};

void installLogoMenu(QWidget* mainWindow, QLabel* logo, std::vector<LogoMenuEntry> entries);
