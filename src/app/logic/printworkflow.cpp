/*
 * Builds the values the printed-logbook layout needs, runs one print command, and handles the
 * print-font commands. printLogbook starts from the preset options and lets the hook change or
 * cancel them. It then picks the dives from the request and gives hooks.run a body that prints
 * them with the job that logbookLayout built. choosePrintFont changes one of the two font strings
 * in fonts in place.
 */
#include "app/logic/printworkflow.h"

#include "common/wutils.h"

namespace printflow {

tools::LogbookPrint logbookLayout(const common::WUtils& utils, const std::string& logbookPath,
                                  std::int32_t diveCount, const common::PrintFonts& fonts,
                                  tools::DrawProfile drawProfile) {
    tools::LogbookPrint layout;
    // The layout keeps the addresses of utils and its name lists, so utils must outlive every use
    // of the layout.
    layout.texts = &utils;
    layout.logbookPath = logbookPath;
    layout.diveCount = diveCount;
    layout.textFont = {fonts.textPrintFont, true};
    layout.graphFont = {fonts.graphPrintFont, true};
    layout.monthNames = &utils.names().MonthNames;
    layout.weekdayNames = &utils.names().WeekdayNames;
    layout.drawProfile = std::move(drawProfile);
    return layout;
}

Printed printLogbook(const Request& request, const tools::LogbookPrint& job, const Hooks& hooks) {
    Printed printed;
    tools::PrintOptions options = tools::PRINT_PRESET;
    // Without a chooseOptions hook the preset is printed unchanged; the hook cancels by setting
    // options to PRINT_CANCELLED.
    if (hooks.chooseOptions) hooks.chooseOptions(options);
    if (options == tools::PRINT_CANCELLED) {
        printed.cancelled = true;
        return printed;
    }
    const std::vector<const logbook::DiveRecord*> dives = tools::divesToPrint(
        request.choice, options, request.shown, request.selected, request.from, request.to);
    printed.dives = dives.size();
    // The body captures dives and options by reference, so run must call it before printLogbook
    // returns.
    printed.outcome = hooks.run([&](common::PageSink& sink, common::PrintGrid& grid) {
        return tools::printLogbook(sink, grid, dives, options, job);
    });
    return printed;
}

bool choosePrintFont(PrintFont mode, common::PrintFonts& fonts,
                     const std::function<std::optional<std::string>(const std::string& font)>& chooseFont) {
    // Guards values cast outside 1..4, which would otherwise be read as a graph-font command.
    if (mode < PrintFont::ChooseText || mode > PrintFont::DefaultGraph) return false;
    const bool text = mode == PrintFont::ChooseText || mode == PrintFont::DefaultText;
    std::string& font = text ? fonts.textPrintFont : fonts.graphPrintFont;
    if (mode == PrintFont::ChooseText || mode == PrintFont::ChooseGraph) {
        const std::optional<std::string> chosen = chooseFont(font);
        if (!chosen) return false;
        font = *chosen;
    } else {
        // The default commands set the same "SystemFixed" that readSettings uses when no font is
        // stored.
        font = "SystemFixed";
    }
    return true;
}

}  // namespace printflow
