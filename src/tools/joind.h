// The join options dialog.
#pragma once

class QWidget;

class joind {
public:
};
