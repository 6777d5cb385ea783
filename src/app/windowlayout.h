// The main window's measured places: where its children stand at their design size, the margins
// the form font gives, the size the window takes and whether it is too small for its children.
// The window measures them once at start-up and lays its children out from them.
#pragma once

#include <QRect>
#include <QSize>

struct WindowLayout {
    QRect toolbar;
    QRect tree;
    QRect tab;
    QRect helpButton;
    QRect statusBar;
    int marginX = 0;
    int marginY = 0;
    QSize size{990, 749};          // the window's size, at most the screen's
    bool scrollBarsShown = false;  // too small: the client area scrolls
};
