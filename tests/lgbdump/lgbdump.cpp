// lgbdump: shows a logbook file as "name=value" lines through the program's own reader, and saves
// it again through the program's own writer. Golden-file tests compare its output.
//
//   lgbdump FILE
//   lgbdump --resave OUT [--pack|--plain] FILE
//   lgbdump --import-arw IMAGE [--into LOGBOOK] [--answer N] OUT
//
// --import-arw converts a saved dive-computer image as the program's "load from an ARW file"
// command does, into an empty logbook or into LOGBOOK, answering the other-dive-computer question
// (when it is asked) with N (0 new computer, 1 old, 2 borrowed, 4 abandon; 0 by default). It
// prints the import report and saves the resulting logbook to OUT.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "logbook/divelist.h"
#include "logbook/logbookfields.h"
#include "logbook/logbookfile.h"
#include "platform/cnumber.h"

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", u);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

class Dumper {
public:
    explicit Dumper(std::string prefix) : prefix_(std::move(prefix)) {}

    void i32(const char* name, const std::int32_t& v) { line(name, platform::formatInt(v)); }
    void u32(const char* name, const std::uint32_t& v) { line(name, platform::formatInt(v)); }
    void f64(const char* name, const double& v) { line(name, platform::formatDoubleShortest(v)); }
    void flag(const char* name, const bool& v) { line(name, v ? "1" : "0"); }
    void character(const char* name, const char& v) { line(name, platform::formatInt(static_cast<unsigned char>(v))); }
    void text(const char* name, const std::string& v) { line(name, escaped(v)); }
    void bytes(const char* name, const std::uint8_t* data, std::size_t n) {
        std::string values;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) values += ' ';
            values += platform::formatInt(data[i]);
        }
        line(name, values);
    }
    void samplesFlag(const logbook::DiveRecord&) {}
    void attachmentsFlag(const logbook::DiveRecord&) {}

private:
    void line(const char* name, const std::string& value) {
        std::printf("%s%s=%s\n", prefix_.c_str(), name, value.c_str());
    }

    std::string prefix_;
};

void dump(const logbook::LoadReport& report, logbook::LogbookHeader& header, logbook::DiveList& dives) {
    std::printf("format=%d\ncompressed=%d\n", report.format, report.compressed ? 1 : 0);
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

const char* loadReason(logbook::LoadResult result) {
    switch (result) {
        case logbook::LoadCannotOpen: return "the file cannot be opened";
        case logbook::LoadNotALogbook: return "not a logbook file, or its header is damaged";
        case logbook::LoadNewerFormat: return "the file's format is newer than this program reads";
        default: return "loaded";
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: lgbdump FILE\n       lgbdump --resave OUT [--pack|--plain] FILE\n"
                 "       lgbdump --import-arw IMAGE [--into LOGBOOK] [--answer N] OUT\n");
    return 64;
}

// The header keeps the logbook's dive computer; the conversion works on the same values.
exchange::LogbookComputer computerOf(const logbook::LogbookHeader& h) {
    return {h.computerSerial, h.computerModel, h.batteryLevel, h.deviceDiveCounter, h.deviceBit1, h.deviceBit0};
}

void setComputer(logbook::LogbookHeader& h, const exchange::LogbookComputer& c) {
    h.computerSerial = c.serial;
    h.computerModel = c.model;
    h.batteryLevel = c.batteryLevel;
    h.deviceDiveCounter = c.deviceDiveCounter;
    h.deviceBit1 = c.deviceBit1;
    h.deviceBit0 = c.deviceBit0;
}

int importArw(const std::vector<std::string>& args) {
    std::string image;
    std::string into;
    std::string out;
    int answer = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--import-arw" && i + 1 < args.size() && image.empty()) {
            image = args[++i];
        } else if (args[i] == "--into" && i + 1 < args.size() && into.empty()) {
            into = args[++i];
        } else if (args[i] == "--answer" && i + 1 < args.size()) {
            const std::string& n = args[++i];
            if (n != "0" && n != "1" && n != "2" && n != "4") return usage();
            answer = n[0] - '0';
        } else if (out.empty() && args[i].rfind("--", 0) != 0) {
            out = args[i];
        } else {
            return usage();
        }
    }
    if (image.empty() || out.empty()) return usage();

    exchange::RxBuffer buffer;
    const exchange::ArwReadResult read = exchange::readArwFile(image, buffer);
    if (read == exchange::ARW_CANNOT_OPEN) {
        std::fprintf(stderr, "1 the image cannot be opened\n");
        return 1;
    }
    if (read == exchange::ARW_DAMAGED) {
        std::fprintf(stderr, "2 the image is damaged\n");
        return 1;
    }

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

    exchange::LogbookComputer computer = computerOf(header);
    exchange::NewDivePresets presets;
    presets.suit = header.presetSuit;
    presets.tankVolume = header.presetTank;
    presets.startPressure = header.presetStartPressure;
    presets.buddies = header.presetBuddies;
    exchange::AladinImportHooks hooks;
    hooks.askOtherComputer = [answer] { return answer; };
    exchange::AladinImportOutcome outcome;
    const exchange::AladinImportResult result = exchange::importAladinImage(
        exchange::AladinImage(buffer.data() + aladin::imageOffset, aladin::convertedSize), logbook::SourceRawImage,
        dives, computer, presets, hooks, outcome);
    if (result == exchange::AladinImportResult::Damaged) {
        std::fprintf(stderr, "2 the image is damaged\n");
        return 1;
    }
    setComputer(header, computer);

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

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--import-arw") != args.end()) return importArw(args);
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
    if (logbook::saveLogbook(resaveTo, header, dives, packed, saveReport) != logbook::SaveOk) {
        std::fprintf(stderr, "1 the file cannot be written\n");
        return 1;
    }
    return 0;
}
