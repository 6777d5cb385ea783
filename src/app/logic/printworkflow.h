// The printed logbook once the printer is chosen: the options asked for, the dives to print worked
// out from the print dialog's choice, the layouts of the logbook tools run on the printer, and the
// message that closes the command. Fonts chosen for print follow the same rules here. The window
// asks the questions and owns the printer; the test tool prints to a PDF through the same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/printjob.h"
#include "common/printreport.h"
#include "common/settingsstate.h"
#include "tools/logic/logbookprint.h"

namespace logbook {
struct DiveRecord;
}
namespace common {
class WUtils;
}

namespace printflow {

struct Request {
    tools::PrintChoice choice = tools::PrintChoice::All;
    int from = 1;  // the print dialog's dive numbers, counting from 1 in tree order
    int to = 1;
    std::vector<const logbook::DiveRecord*> shown;     // every dive the tree shows, in its order
    std::vector<const logbook::DiveRecord*> selected;  // the dives under the caret
};

struct Hooks {
    // The options dialog, the preset in the word; tools::PRINT_CANCELLED ends the command.
    std::function<void(tools::PrintOptions& options)> chooseOptions;
    // Runs the body on the chosen printer (a PDF in the test tool).
    std::function<common::PrintOutcome(const common::PrintBody& body)> run;
};

struct Printed {
    bool cancelled = false;  // the options dialog was cancelled: nothing was printed
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    std::size_t dives = 0;  // dives handed to the layout
};

// The layouts' values for the open logbook: texts and month and weekday names of utils, the title's
// file and dive count, the print fonts, and the graph page's profile drawing for the dive pages.
tools::LogbookPrint logbookLayout(const common::WUtils& utils, const std::string& logbookPath,
                                  std::int32_t diveCount, const common::PrintFonts& fonts,
                                  tools::DrawProfile drawProfile);

// Asks for the options and prints the dives they and the request choose.
Printed printLogbook(const Request& request, const tools::LogbookPrint& job, const Hooks& hooks);

// The messages after the logbook's print job: sent to the printer, or the printer did not start it.
inline constexpr common::PrintReport logbookReport{
    {"MSG_HEAD002", "MAINFORM_STR213", platform::MessageIcon::Information},
    {"MSG_HEAD001", "MAINFORM_STR214", platform::MessageIcon::Stop},
};

// The print fonts' commands: the text or the graph font chosen in the font dialog, or the same
// fonts back to the system's fixed font.
enum class PrintFont { ChooseText = 1, ChooseGraph, DefaultText, DefaultGraph };

// chooseFont gets the font in use and gives the chosen one, nothing when cancelled. False when
// nothing changed (cancelled, or an unknown command).
bool choosePrintFont(PrintFont mode, common::PrintFonts& fonts,
                     const std::function<std::optional<std::string>(const std::string& font)>& chooseFont);

}  // namespace printflow
