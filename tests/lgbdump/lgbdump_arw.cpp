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

#include "app/logic/importworkflow.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/cnumber.h"

namespace lgbdump {

bool openImportLogbook(const std::string& into, ImportLogbook& book) {
    logbook::DiveList dives;
    if (into.empty()) {
        book.header.logbookId = logbook::makeLogbookId();
    } else {
        logbook::LoadReport report;
        if (!loadLogbookFile(into, book.header, dives, report)) return false;
        book.packed = report.compressed;
    }
    // The import works on the logbook as the program holds it.
    common::LogbookState& state = book.state;
    state.dives = std::move(dives);
    state.computer = book.header.computer;
    state.presetTank = book.header.presetTank;
    state.presetStartPressure = book.header.presetStartPressure;
    state.presetSuit = book.header.presetSuit;
    state.presetBuddies = book.header.presetBuddies;
    state.recountDives();
    return true;
}

int refused(const char* key) {
    std::printf("refused=%s\n", key);
    return 3;
}

int finishImport(ImportLogbook& book, const importflow::Outcome& outcome, bool withCorrected,
                 const std::string& out) {
    switch (outcome.result) {
        case importflow::Result::Damaged:
            return refused("MAINFORM_STR199");
        case importflow::Result::WrongKind:
            return refused("MAINFORM_STR154");
        case importflow::Result::ClockWrong:
            return refused("EXCHANGE_STR001");
        default:
            break;
    }
    const exchange::ImportReport& r = outcome.report;
    std::printf("result=%s\nread=%d\naccepted=%d\nrejected=%d\n",
                outcome.result == importflow::Result::Imported ? "converted" : "abandoned", r.read,
                r.accepted, r.rejected);
    // Images skip what is not newer than the logbook's newest dive; DataTrak files skip nothing.
    if (withCorrected)
        std::printf("corrected=%d\nmoreThanCounted=%d\ncounted=%d\nfound=%d\ndamaged=%d\n",
                    outcome.correctedPressures, r.moreThanCounted ? 1 : 0, r.counted, r.found,
                    r.damagedOrShort() ? 1 : 0);
    else
        std::printf("skipped=%d\n", r.skipped);
    for (std::size_t i = 0; i < r.rejects.size(); ++i) {
        std::printf("reject.%zu=%s %d\n", i, platform::formatInt(r.rejects[i].startTime).c_str(),
                    r.rejects[i].reason);
    }
    book.header.computer = book.state.computer;
    logbook::SaveReport saveReport;
    if (logbook::saveLogbook(out, book.header, book.state.dives, book.packed, saveReport) !=
        logbook::SaveOk) {
        std::fprintf(stderr, "1 the file cannot be written\n");
        return 1;
    }
    return 0;
}

namespace {

int importArw(const std::vector<std::string>& args) {
    ImportArgs parsed;
    if (!parseImportArgs(args, "--import-arw", parsed)) return usage();
    ImportLogbook book;
    if (!openImportLogbook(parsed.into, book)) return 1;

    importflow::Questions questions;
    questions.askOtherComputer = [answer = parsed.answer] { return answer; };
    const importflow::Outcome outcome = importflow::importArwFile(book.state, parsed.file, questions);
    // The key of the program's own message for a file it cannot open.
    if (outcome.result == importflow::Result::CannotRead) return refused("MAINFORM_STR198");
    return finishImport(book, outcome, false, parsed.out);
}

const VerbRegistration registration("--import-arw", "--import-arw IMAGE [--into LOGBOOK] [--answer N] OUT",
                                    importArw);

}  // namespace
}  // namespace lgbdump
