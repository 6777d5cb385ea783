// The main window's start-up: from the moment every child exists to the moment the program is
// ready for the user, step by step behind the start window's bar.
#pragma once

#include <QSize>
#include <string>

#include "settings/form_istatus.h"

class Form1;

class StartupSteps {
public:
    explicit StartupSteps(Form1& window);

    // False when the program must end (a fatal error).
    bool run(const std::string& commandLineLogbook);
    // The archive copy made at start-up (see archiveflow::copyIfDue).
    void archiveCopy();

private:
    // What the floating status window shows; it asks for as long as the window lives.
    static Form_istatus::Values statusWindowValues(const Form1& w);
    void offerLgbAssociation();
    void openFirstLogbook();

    Form1& window_;
};
