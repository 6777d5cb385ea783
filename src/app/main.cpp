// The program's entry: reads the settings of the program directory and shows the main window.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <clocale>
#include <optional>

#include "app/programstate.h"
#include "app/settingsfile.h"
#include "platform/programdir.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt takes the process locale from the environment; numbers in files stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");

    const std::string programDir = platform::programDirectory();
    const platform::ProfileFile ini = settingsfile::open(programDir);
    settingsfile::readLanguage(ini, ProgramState);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::optional<std::string> commandLineLogbook;
    if (argc > 1) commandLineLogbook = argv[1];
    settingsfile::readSettings(ini, ProgramState, programDir, {screen.width(), screen.height()}, commandLineLogbook);

    QMainWindow form1;
    form1.setObjectName(QStringLiteral("Form1"));
    form1.setWindowTitle(QStringLiteral("Pelagordin"));
    form1.resize(800, 600);
    form1.show();
    return app.exec();
}
