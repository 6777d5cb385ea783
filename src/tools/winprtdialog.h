// The print options dialog.
#pragma once

class QWidget;

class winprtdialog {
public:
};
