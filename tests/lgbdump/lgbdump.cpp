// lgbdump: shows a logbook file as "name=value" lines through the program's own reader, and saves
// it again through the program's own writer. Golden-file tests compare its output.
//
//   lgbdump FILE              (a file read only in part adds complete=0 and read=<dives read>)
//   lgbdump --resave OUT [--pack|--plain] FILE   (through the program's logbook session)
//
// Every other command lives in a file of its own (lgbdump_*.cpp) and registers its flag; the
// first registered flag found among the arguments picks the command.
#include "lgbdump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/logic/logbooksession.h"
#include "logbook/divelist.h"
#include "logbook/logbookfields.h"

namespace lgbdump {
namespace {

struct Verb {
    const char* flag;
    const char* usageLine;
    VerbFn run;
};

std::vector<Verb>& verbs() {
    static std::vector<Verb> table;
    return table;
}

void dump(const logbook::LoadReport& report, logbook::LogbookHeader& header, logbook::DiveList& dives) {
    std::printf("format=%d\ncompressed=%d\n", report.format, report.compressed ? 1 : 0);
    // A logbook read only in part says so, with the number of dives that were read; a whole one
    // prints neither line.
    if (!report.complete) std::printf("complete=0\nread=%d\n", report.loaded);
    Dumper head("header.");
    visitHeader(head, header, logbook::logbookFormat);
    Dumper filter("filter.");
    visitFilter(filter, header.filter);
    for (std::size_t i = 0; i < dives.size(); ++i) {
        logbook::DiveRecord& d = dives.at(i);
        const std::string prefix = "dive." + std::to_string(i) + ".";
        Dumper dive(prefix);
        visitDive(dive, d, logbook::logbookFormat);
        for (std::size_t j = 0; j < d.samples.size(); ++j) {
            Dumper sample(prefix + "sample." + std::to_string(j) + ".");
            visitSample(sample, d.samples[j], logbook::logbookFormat);
        }
        for (std::size_t j = 0; j < d.attachments.size(); ++j) {
            Dumper attachment(prefix + "attachment." + std::to_string(j) + ".");
            visitAttachment(attachment, d.attachments[j], logbook::logbookFormat);
        }
    }
}

int resave(const std::string& input, const std::string& out, int pack);

int dumpOrResave(const Args& args) {
    std::string resaveTo;
    int pack = -1;  // -1: as the input was
    std::string input;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--resave" && i + 1 < args.size()) {
            resaveTo = args[++i];
        } else if (args[i] == "--pack") {
            pack = 1;
        } else if (args[i] == "--plain") {
            pack = 0;
        } else if (input.empty() && args[i].rfind("--", 0) != 0) {
            input = args[i];
        } else {
            return usage();
        }
    }
    if (input.empty()) return usage();

    if (resaveTo.empty()) {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        if (!loadLogbookFile(input, header, dives, report)) return 1;
        dump(report, header, dives);
        return 0;
    }
    return resave(input, resaveTo, pack);
}

// Reads the logbook and saves it under another name as the program's session does (a copy saved
// as): a logbook that the program would open read-only, held by another program or read only in
// part, is not written.
int resave(const std::string& input, const std::string& out, int pack) {
    common::LogbookState logbook;
    common::TreeViewSettings view;
    common::DownloadSettings download;
    app::LogbookSession session(logbook, view, download);
    // The input is the logbook the session has open: OUT may be its own file.
    logbook.logbookPath = input;
    std::uint32_t selectedStart = 0;
    app::LogbookSession::LoadHooks hooks;
    hooks.diveAdded = [&selectedStart](logbook::DiveRecord& dive, bool selected) {
        if (selected) selectedStart = dive.startTime;
    };
    logbook::LoadReport report;
    const logbook::LoadResult loaded = session.load(input, hooks, &report);
    if (loaded != logbook::LoadOk) {
        std::fprintf(stderr, "%d %s\n", static_cast<int>(loaded), loadReason(loaded));
        return 1;
    }
    logbook.packLogbook = pack < 0 ? report.compressed : pack == 1;
    app::LogbookSession::SaveHooks saveHooks;
    saveHooks.selectedStart = [selectedStart] { return selectedStart; };
    // The program's Save As moves a read-only logbook to the file it writes; the tool writes only
    // what the program would save as the logbook it read.
    const app::LogbookSession::SaveResult saved =
        logbook.logbookReadOnly ? app::LogbookSession::SaveResult::ReadOnly : session.saveAs(out, saveHooks);
    if (saved == app::LogbookSession::SaveResult::ReadOnly) {
        std::fprintf(stderr, "1 the logbook is read-only: %s\n",
                     report.complete ? "another program has it open" : "it was read only in part");
        return 1;
    }
    if (saved == app::LogbookSession::SaveResult::Held) {
        std::fprintf(stderr, "1 the file cannot be written: another program has it open as its logbook\n");
        return 1;
    }
    if (saved == app::LogbookSession::SaveResult::Backup) {
        std::fprintf(stderr, "1 the file cannot be written: it is the backup of a logbook beside it\n");
        return 1;
    }
    const logbook::SaveReport& failure = session.lastFailure();
    if (saved == app::LogbookSession::SaveResult::Failed && !failure.tooLong.field.empty()) {
        const logbook::TooLongText& t = failure.tooLong;
        std::fprintf(stderr, "1 the text %s of the dive %u is %zu bytes long, a packed text holds %zu\n",
                     t.field.c_str(), t.diveStart, t.bytes, t.limit);
        return 1;
    }
    if (saved != app::LogbookSession::SaveResult::Saved) {
        std::fprintf(stderr, "1 the file cannot be written: %s\n", std::strerror(failure.error));
        return 1;
    }
    return 0;
}

}  // namespace

VerbRegistration::VerbRegistration(const char* flag, const char* usageLine, VerbFn run) {
    verbs().push_back({flag, usageLine, run});
}

int usage() {
    std::fprintf(stderr, "usage: lgbdump FILE\n       lgbdump --resave OUT [--pack|--plain] FILE\n");
    for (const Verb& verb : verbs()) std::fprintf(stderr, "       lgbdump %s\n", verb.usageLine);
    return 64;
}

}  // namespace lgbdump

int main(int argc, char* argv[]) {
    const lgbdump::Args args(argv + 1, argv + argc);
    for (const auto& verb : lgbdump::verbs()) {
        if (std::find(args.begin(), args.end(), verb.flag) != args.end()) return verb.run(args);
    }
    return lgbdump::dumpOrResave(args);
}
