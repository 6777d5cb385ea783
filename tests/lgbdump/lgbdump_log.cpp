// lgbdump --import-log FILE [--into LOGBOOK] [--answer N] OUT
// lgbdump --export-log LOGBOOK OUT
//
// --import-log reads a DataTrak logbook file as the program's import command does, into an empty
// logbook or into LOGBOOK: dives marked deleted are purged and an old-kind file is read (the
// questions answered Yes), the other-dive-computer question is answered N (0 by default). It
// prints the import report and saves the result to OUT. --export-log writes the dives the dive
// tree of LOGBOOK shows, in the tree's order, as a DataTrak file OUT, after lost.<position>=<bits>
// for each dive whose values the file cannot keep (exchange::DataTrakLoss bits). --import-log
// prints counted=, found= and damaged=1 for a file damaged or shorter than its header. A refused file prints
// refused=<message key> and exits 3, after reason=<why> (a file not read: cannot-open,
// not-a-file, read-failed; memory that ran out part way: no-memory) or error=<system text> (a file
// not written) or dives=<count> (more dives than the file holds).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/logic/importworkflow.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/readfile.h"

namespace lgbdump {
namespace {

bool loadInto(const std::string& path, logbook::LogbookHeader& header, logbook::DiveList& dives,
              bool& packed) {
    logbook::LoadReport report;
    if (!loadLogbookFile(path, header, dives, report)) return false;
    packed = report.compressed;
    return true;
}

int importLog(const Args& args) {
    ImportArgs parsed;
    if (!parseImportArgs(args, "--import-log", parsed)) return usage();
    ImportLogbook book;
    if (!openImportLogbook(parsed.into, book)) return 1;

    platform::FileStream file;
    const platform::ReadResult read = file.open(parsed.file);
    if (!read) {
        std::printf("reason=%s\n", platform::readRefusalName(read.refusal));
        return refused("MAINFORM_STR153");
    }
    book.state.dives.purgeDeleted();

    importflow::Questions questions;
    questions.acceptOldKind = [] { return true; };
    questions.askOtherComputer = [answer = parsed.answer] { return answer; };
    const importflow::Outcome outcome = importflow::importDataTrak(file, book.state, questions);
    if (outcome.result == importflow::Result::NoMemory) {
        std::printf("reason=no-memory\nread=%d\n", outcome.report.read);
        return refused("MAINFORM_STR153");
    }
    return finishImport(book, outcome, true, parsed.out);
}

int exportLog(const Args& args) {
    if (args.size() != 3 || args[0] != "--export-log") return usage();
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    bool packed = false;
    if (!loadInto(args[1], header, dives, packed)) return 1;

    const std::vector<const logbook::DiveRecord*> shown = shownDives(header, dives);
    // The program asks before it changes a text or a value the file cannot keep; here the answer
    // is yes, and the dives that change are named.
    importflow::ExportQuestions questions;
    questions.writeLostValues = [](const std::vector<exchange::DataTrakLosses>& losses) {
        for (const exchange::DataTrakLosses& l : losses) std::printf("lost.%zu=%u\n", l.position, l.losses);
        return true;
    };
    const importflow::ExportOutcome written =
        importflow::exportDataTrak(shown, header.computer.serial, args[2], questions);
    if (written.result == importflow::ExportOutcome::TooMany) {
        std::printf("dives=%zu\n", shown.size());
        return refused("DATATRAK_TEXT002");
    }
    if (written.result == importflow::ExportOutcome::WriteFailed) {
        std::printf("error=%s\n", std::strerror(written.error));
        return refused("MAINFORM_STR206");
    }
    std::printf("exported=%zu\n", shown.size());
    return 0;
}

const VerbRegistration importRegistration("--import-log",
                                          "--import-log FILE [--into LOGBOOK] [--answer N] OUT", importLog);
const VerbRegistration exportRegistration("--export-log", "--export-log LOGBOOK OUT", exportLog);

}  // namespace
}  // namespace lgbdump
