// The program's entry: the main window is made, started up and run until it closes.
#include <QApplication>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/logic/openlogbook.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "platform/endsignals.h"
#include "platform/memorytuning.h"
#include "platform/qt/qtdialogservice.h"

namespace {

std::vector<std::string> argumentsOf(int argc, char* argv[]) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

// Tells the usage or the refusal of the arguments; -1 when the program is to run.
int judged(const openlogbook::Arguments& arguments, const std::string& program) {
    switch (arguments.kind) {
        case openlogbook::Arguments::Help:
            std::fputs(openlogbook::usageText(program).c_str(), stdout);
            return 0;
        case openlogbook::Arguments::UnknownOption:
            std::fprintf(stderr, "%s: unknown option %s\n\n%s", program.c_str(), arguments.value.c_str(),
                         openlogbook::usageText(program).c_str());
            return 2;
        case openlogbook::Arguments::TooManyNames:
            std::fprintf(stderr,
                         "%s: more than one logbook named (%s); put a name with blanks in quotes\n\n%s",
                         program.c_str(), arguments.value.c_str(), openlogbook::usageText(program).c_str());
            return 2;
        case openlogbook::Arguments::Run:
            break;
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::keepFreedMemoryForReuse();
    // The usage and a refusal need no display: the arguments are judged, without the window
    // system's own options, before the application is made.
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "Pelagordin";
    const int early =
        judged(openlogbook::readArguments(openlogbook::withoutWindowSystemOptions(argumentsOf(argc, argv))),
               program);
    if (early >= 0) return early;
    QApplication app(argc, argv);
    // Qt has taken its own options out of the arguments; what is left is the program's.
    const openlogbook::Arguments arguments = openlogbook::readArguments(argumentsOf(argc, argv));
    const int refused = judged(arguments, program);
    if (refused >= 0) return refused;
    // Qt takes the process locale from the environment; numbers in files stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    // A signal to end that comes while the program starts waits until it is ready to close.
    platform::installEndSignals();

    platform::QtDialogService dialogs;
    platform::setDialogService(&dialogs);
    const std::string& commandLineLogbook = arguments.value;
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
