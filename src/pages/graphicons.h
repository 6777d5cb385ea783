// The small pictures of the profile-graph page, drawn here rather than loaded: the link mark of a
// sample (an open folder with a sheet of paper), the link and unlink buttons, the magnifiers and
// the toolbar's commands.
#pragma once

#include <QIcon>
#include <QImage>

#include "pages/logic/graphview.h"

namespace pages {

// size x size pixels; made once per size.
const QImage& linkIconImage(int size);

QIcon linkIcon();
QIcon unlinkIcon();
QIcon zoomInIcon();
QIcon zoomOutIcon();
QIcon paletteIcon();
QIcon graphCommandIcon(GraphCommand command);

}  // namespace pages
