/*
 * Counts live blockers in a static depth that active() reports. Each blocker is an event filter on
 * the application object, so it sees the events of every object before their receivers do;
 * blockers may nest.
 */
#include "platform/services/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>

int InputBlocker::depth = 0;

InputBlocker::InputBlocker() {
    ++depth;
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
    --depth;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Returning true drops the event. Every other type, painting and timers included, goes on to its
// receiver.
bool InputBlocker::eventFilter(QObject*, QEvent* event) {
    return isUserInput(event->type());
}
