// The program's entry: the main window is made, started up and run until it closes.
#include <QApplication>
#include <clocale>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "platform/endsignals.h"
#include "platform/qt/qtdialogservice.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt takes the process locale from the environment; numbers in files stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    // A signal to end that comes while the program starts waits until it is ready to close.
    platform::installEndSignals();

    platform::QtDialogService dialogs;
    platform::setDialogService(&dialogs);
    const std::string commandLineLogbook = argc > 1 ? argv[1] : "";
    int exitCode = 0;
    {
        // The program's state and its language texts belong to the application; the window and
        // everything it opens get them by reference.
        MINFO state;
        common::WUtils utils;
        Form1 form1(state, utils);
        dialogs.setParent(&form1);
        if (!form1.StartUp(commandLineLogbook)) return 1;
        form1.show();
        exitCode = QApplication::exec();
        dialogs.setParent(nullptr);
    }
    platform::setDialogService(nullptr);
    return exitCode;
}
