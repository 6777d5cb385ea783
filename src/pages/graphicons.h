// The small pictures of the profile-graph page, drawn here rather than loaded: the link mark of a
// sample (an open folder with a sheet of paper), the link and unlink buttons, the magnifiers and
// the toolbar's commands.
#pragma once

#include <QIcon>
#include <QImage>

namespace pages {

// size x size pixels; made once per size.
const QImage& linkIconImage(int size);

QIcon linkIcon();
QIcon unlinkIcon();
QIcon zoomInIcon();
QIcon zoomOutIcon();
QIcon paletteIcon();
// Toolbar commands 100-104, 106, 107 and 109 of the graph page.
QIcon graphCommandIcon(int command);

}  // namespace pages
