// lgbdump --join LOGBOOK I --with prev|next [--options BITS] OUT
//
// Joins dive I (0-based in list order, deleted dives counted) with its previous or next dive as
// the program's join commands do with dive I selected in the tree, the question answered yes and
// the options given as bits in the order of JoinOptions (bit 0 maxDepth ... bit 5 termClima; the
// preset when absent). The logbook's own filter switch and tree view take part in the checks. A
// refusal prints refused=<message key> and exits 3; otherwise the result is saved to OUT.
#include <cstdio>
#include <string>
#include <vector>

#include "app/logic/joinworkflow.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

int join(const std::vector<std::string>& args) {
    std::string input;
    std::string indexText;
    std::string with;
    std::string optionsText;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--join" && i + 2 < args.size() && input.empty()) {
            input = args[++i];
            indexText = args[++i];
        } else if (args[i] == "--with" && i + 1 < args.size() && with.empty()) {
            with = args[++i];
        } else if (args[i] == "--options" && i + 1 < args.size() && optionsText.empty()) {
            optionsText = args[++i];
        } else if (out.empty() && args[i].rfind("--", 0) != 0) {
            out = args[i];
        } else {
            return usage();
        }
    }
    if (input.empty() || out.empty() || !allDigits(indexText) || (with != "prev" && with != "next"))
        return usage();
    if (!optionsText.empty() && (!allDigits(optionsText) || platform::parseAtoi(optionsText) > 63))
        return usage();

    logbook::LogbookHeader header;
    common::LogbookState state;  // the list as the program holds it while it joins
    logbook::DiveList& dives = state.dives;
    logbook::LoadReport report;
    if (!loadLogbookFile(input, header, dives, report)) return 1;
    const auto index = static_cast<std::size_t>(platform::parseAtoi(indexText));
    if (index >= dives.size()) {
        std::fprintf(stderr, "dive %zu is not in the logbook (%zu dives)\n", index, dives.size());
        return 1;
    }

    tools::JoinView view;
    view.itemSelected = true;
    view.selectedDive = &dives.at(index);
    view.filterActive = header.filterActive;
    view.treeViewType = header.treeViewType;
    view.with = with == "prev" ? tools::JoinWith::Previous : tools::JoinWith::Next;
    tools::JoinHooks hooks;
    hooks.confirm = [](const std::string&) { return true; };
    hooks.chooseOptions = [&optionsText](tools::JoinOptions& options) {
        if (!optionsText.empty()) {
            options =
                tools::joinOptionsFromBits(static_cast<std::uint32_t>(platform::parseAtoi(optionsText)));
        }
    };
    // No tree shows the list here.
    const joinflow::Joined joined = joinflow::join(state, nullptr, view, {}, {}, hooks);
    const tools::JoinOutcome& outcome = joined.outcome;
    if (outcome.result != tools::JoinOutcome::Joined) {
        const char* key = tools::joinRefusalKey(outcome.refusal);
        std::printf("refused=%s\n", key ? key : "");
        return 3;
    }
    std::printf("joined=%zu\ndives=%zu\nsamples=%zu\nattachments=%zu\n", dives.indexOf(outcome.earlier),
                dives.size(), outcome.earlier->samples.size(), outcome.earlier->attachments.size());
    logbook::SaveReport saveReport;
    if (logbook::saveLogbook(out, header, dives, report.compressed, saveReport) != logbook::SaveOk) {
        std::fprintf(stderr, "1 the file cannot be written\n");
        return 1;
    }
    return 0;
}

const VerbRegistration registration("--join", "--join LOGBOOK I --with prev|next [--options BITS] OUT", join);

}  // namespace
}  // namespace lgbdump
