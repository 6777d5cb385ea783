// lgbdump --import-log FILE [--into LOGBOOK] [--answer N] OUT
// lgbdump --export-log LOGBOOK OUT
//
// --import-log reads a DataTrak logbook file as the program's import command does, into an empty
// logbook or into LOGBOOK: dives marked deleted are purged and an old-kind file is read (the
// questions answered Yes), the other-dive-computer question is answered N (0 by default). It
// prints the import report and saves the result to OUT. --export-log writes the dives the dive
// tree of LOGBOOK shows, in the tree's order, as a DataTrak file OUT. A refused file prints
// refused=<message key> and exits 3, after reason=<why> (a file not read: cannot-open,
// not-a-file, too-large, read-failed) or error=<system text> (a file not written).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/logic/datatrak.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/cnumber.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace lgbdump {
namespace {

bool loadInto(const std::string& path, logbook::LogbookHeader& header, logbook::DiveList& dives, bool& packed) {
    logbook::LoadReport report;
    const logbook::LoadResult loaded = logbook::loadLogbook(path, header, dives, report);
    if (loaded != logbook::LoadOk) {
        std::fprintf(stderr, "%d %s\n", static_cast<int>(loaded), loadReason(loaded));
        return false;
    }
    packed = report.compressed;
    return true;
}

int refused(const char* key) {
    std::printf("refused=%s\n", key);
    return 3;
}

int importLog(const Args& args) {
    ImportArgs parsed;
    if (!parseImportArgs(args, "--import-log", parsed)) return usage();
    const std::string& file = parsed.file;
    const std::string& into = parsed.into;
    const std::string& out = parsed.out;
    const int answer = parsed.answer;

    logbook::LogbookHeader header;
    logbook::DiveList dives;
    bool packed = false;
    if (into.empty()) {
        header.logbookId = logbook::makeLogbookId();
    } else if (!loadInto(into, header, dives, packed)) {
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    const platform::ReadResult read = platform::readWholeFile(file, exchange::datatrak::maxFileSize, bytes);
    if (!read) {
        std::printf("reason=%s\n", platform::readRefusalName(read.refusal));
        return refused("MAINFORM_STR153");
    }
    dives.purgeDeleted();

    exchange::DataTrakImportHooks hooks;
    hooks.acceptOldKind = [] { return true; };
    hooks.askOtherComputer = [answer] { return answer; };
    exchange::DataTrakImportOutcome outcome;
    const exchange::DataTrakImportResult result = exchange::importDataTrak(
        bytes, dives, header.computer.serial, header.presetStartPressure, hooks, outcome);
    if (result == exchange::DataTrakImportResult::WrongKind) return refused("MAINFORM_STR154");

    const exchange::ImportReport& r = outcome.report;
    std::printf("result=%s\nread=%d\naccepted=%d\nrejected=%d\ncorrected=%d\n",
                result == exchange::DataTrakImportResult::Abandoned ? "abandoned" : "converted", r.read, r.accepted,
                r.rejected, outcome.correctedPressures);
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

int exportLog(const Args& args) {
    if (args.size() != 3 || args[0] != "--export-log") return usage();
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    bool packed = false;
    if (!loadInto(args[1], header, dives, packed)) return 1;

    const std::vector<const logbook::DiveRecord*> shown = shownDives(header, dives);
    const std::vector<std::uint8_t> bytes = exchange::exportDataTrak(shown, header.computer.serial);
    const platform::ReplaceResult written = platform::replaceFile(
        args[2], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
        std::printf("error=%s\n", std::strerror(written.error));
        return refused("MAINFORM_STR206");
    }
    std::printf("exported=%zu\n", shown.size());
    return 0;
}

const VerbRegistration importRegistration("--import-log", "--import-log FILE [--into LOGBOOK] [--answer N] OUT",
                                          importLog);
const VerbRegistration exportRegistration("--export-log", "--export-log LOGBOOK OUT", exportLog);

}  // namespace
}  // namespace lgbdump
