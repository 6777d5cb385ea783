// The new-logbook options dialog.
#pragma once

class QWidget;

class newlogb {
public:
};
