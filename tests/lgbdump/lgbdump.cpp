// lgbdump: shows a logbook file as "name=value" lines through the program's own reader, and saves
// it again through the program's own writer. Golden-file tests compare its output.
//
//   lgbdump FILE              (a file read only in part adds complete=0 and read=<dives read>)
//   lgbdump --resave OUT [--pack|--plain] FILE
//
// Every other command lives in a file of its own (lgbdump_*.cpp) and registers its flag; the
// first registered flag found among the arguments picks the command.
#include "lgbdump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    const logbook::LoadResult loaded = logbook::loadLogbook(input, header, dives, report);
    if (loaded != logbook::LoadOk) {
        std::fprintf(stderr, "%d %s\n", static_cast<int>(loaded), loadReason(loaded));
        return 1;
    }
    if (resaveTo.empty()) {
        dump(report, header, dives);
        return 0;
    }
    logbook::SaveReport saveReport;
    const bool packed = pack < 0 ? report.compressed : pack == 1;
    const logbook::SaveResult saved = logbook::saveLogbook(resaveTo, header, dives, packed, saveReport);
    if (saved == logbook::SaveTextTooLong) {
        const logbook::TooLongText& t = saveReport.tooLong;
        std::fprintf(stderr, "1 the text %s of the dive %u is %zu bytes long, a packed text holds %zu\n",
                     t.field.c_str(), t.diveStart, t.bytes, t.limit);
        return 1;
    }
    if (saved != logbook::SaveOk) {
        std::fprintf(stderr, "1 the file cannot be written: %s\n", std::strerror(saveReport.error));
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
