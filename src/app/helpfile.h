// The help file of the texts' language, and the help button that offers it.
#pragma once

#include <string>

class QPushButton;

namespace common {
struct ProgramSettings;
class Texts;
}  // namespace common

class HelpFile {
public:
    // programDir is read at each choice: the start-up fills it after the window is built.
    HelpFile(common::ProgramSettings& settings, const common::Texts& texts, const std::string& programDir,
             QPushButton& indexButton);

    // Names the help file by the language in force and enables the help button when it can be shown.
    void choose();

private:
    common::ProgramSettings& settings_;
    const common::Texts& texts_;
    const std::string& programDir_;
    QPushButton& indexButton_;
};
