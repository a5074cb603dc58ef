#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// A widget of a window found by its object name (the window definition's component name); a
// missing one ends the test with an exception naming it.
template <class Widget> Widget* part(const QObject& window, const char* name) {
    auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no widget named ") + name);
    return found;
}
