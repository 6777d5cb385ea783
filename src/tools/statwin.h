// The statistics window.
#pragma once

class QWidget;

class statwin {
public:
};
