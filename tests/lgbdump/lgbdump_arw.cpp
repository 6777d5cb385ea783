// lgbdump --import-arw IMAGE [--into LOGBOOK] [--answer N] OUT
//
// Converts a saved dive-computer image as the program's "load from an ARW file" command does, into
// an empty logbook or into LOGBOOK, answering the other-dive-computer question (when it is asked)
// with N (0 new computer, 1 old, 2 borrowed, 4 abandon; 0 by default). It prints the import report
// and saves the resulting logbook to OUT. An image the program refuses prints refused=<the key of
// the message the program shows> and exits 3.
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

int refused(const char* key) {
    std::printf("refused=%s\n", key);
    return 3;
}

}  // namespace

// Converts the image of a receive buffer into the logbook (a new one, or the one at into), prints
// the import report and saves the result to out; the exit status.
int importImage(const std::uint8_t* buffer, int source, const std::string& into, int answer, const std::string& out) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    bool packed = false;
    if (into.empty()) {
        header.logbookId = logbook::makeLogbookId();
    } else {
        logbook::LoadReport report;
        const logbook::LoadResult loaded = logbook::loadLogbook(into, header, dives, report);
        if (loaded != logbook::LoadOk) {
            std::fprintf(stderr, "%d %s\n", static_cast<int>(loaded), loadReason(loaded));
            return 1;
        }
        packed = report.compressed;
    }

    exchange::NewDivePresets presets;
    presets.suit = header.presetSuit;
    presets.tankVolume = header.presetTank;
    presets.startPressure = header.presetStartPressure;
    presets.buddies = header.presetBuddies;
    exchange::AladinImportHooks hooks;
    hooks.askOtherComputer = [answer] { return answer; };
    exchange::AladinImportOutcome outcome;
    const exchange::AladinImportResult result = exchange::importAladinImage(
        exchange::AladinImage(buffer + aladin::imageOffset, aladin::convertedSize), source, dives,
        header.computer, presets, hooks, outcome);
    if (result == exchange::AladinImportResult::Damaged) return refused("MAINFORM_STR199");

    const exchange::ImportReport& r = outcome.report;
    std::printf("result=%s\nread=%d\naccepted=%d\nrejected=%d\n",
                result == exchange::AladinImportResult::Abandoned ? "abandoned" : "converted", r.read, r.accepted,
                r.rejected);
    for (std::size_t i = 0; i < r.rejects.size(); ++i) {
        std::printf("reject.%zu=%s %d\n", i, platform::formatInt(r.rejects[i].startTime).c_str(), r.rejects[i].reason);
    }
    logbook::SaveReport saveReport;
    if (logbook::saveLogbook(out, header, dives, packed, saveReport) != logbook::SaveOk) {
        std::fprintf(stderr, "1 the file cannot be written\n");
        return 1;
    }
    return 0;
}

namespace {

int importArw(const std::vector<std::string>& args) {
    ImportArgs parsed;
    if (!parseImportArgs(args, "--import-arw", parsed)) return usage();
    const std::string& image = parsed.file;
    const std::string& into = parsed.into;
    const std::string& out = parsed.out;
    const int answer = parsed.answer;

    exchange::RxBuffer buffer;
    const exchange::ArwReadResult read = exchange::readArwFile(image, buffer);
    // The keys of the program's own messages for the two refusals.
    if (read == exchange::ARW_CANNOT_OPEN) return refused("MAINFORM_STR198");
    if (read == exchange::ARW_DAMAGED) return refused("MAINFORM_STR199");

    return importImage(buffer.data(), logbook::SourceRawImage, into, answer, out);
}

const VerbRegistration registration("--import-arw", "--import-arw IMAGE [--into LOGBOOK] [--answer N] OUT", importArw);

}  // namespace
}  // namespace lgbdump
