#include "app/helpfile.h"

#include <QFileInfo>
#include <QPushButton>

#include "common/settingsstate.h"
#include "common/texts.h"

HelpFile::HelpFile(common::ProgramSettings& settings, const common::Texts& texts,
                   const std::string& programDir, QPushButton& indexButton)
    : settings_(settings), texts_(texts), programDir_(programDir), indexButton_(indexButton) {}

// The help file is named by the language: the program directory, MAINFORM_TEXT003 and ".HLP".
// Such a file is a Windows help file, and this system has no viewer for it: the help controls
// stay disabled even where the file exists, rather than offer a command that does nothing.
void HelpFile::choose() {
    settings_.helpFile = programDir_ + texts_.GetLangText("MAINFORM_TEXT003") + ".HLP";
    constexpr bool helpViewerAvailable = false;
    settings_.helpAvailable =
        helpViewerAvailable && QFileInfo::exists(QString::fromStdString(settings_.helpFile));
    indexButton_.setEnabled(settings_.helpAvailable);
}
