// The dialog for entering a dive by hand.
#pragma once

class QWidget;

class newdive {
public:
};
