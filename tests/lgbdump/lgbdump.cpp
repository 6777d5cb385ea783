// lgbdump: shows a logbook file as "name=value" lines through the program's own reader, and saves
// it again through the program's own writer. Golden-file tests compare its output.
//
//   lgbdump FILE
//   lgbdump --resave OUT [--pack|--plain] FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "usage: lgbdump FILE\n       lgbdump --resave OUT [--pack|--plain] FILE\n");
    return 64;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
