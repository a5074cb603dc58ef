#pragma once

class QWidget;

// Keeps a top-level window's title empty on the X server each time it is shown. Qt names a window
// with an empty title after the program, which a window manager then shows; a screen for the
// public must carry no name. Elsewhere than on X it does nothing.
void keepTitleEmpty(QWidget* window);
