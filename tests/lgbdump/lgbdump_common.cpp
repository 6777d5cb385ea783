/*
 * Holds the pieces every lgbdump verb shares: the program's language texts, escaping for printed
 * text, the import verbs' argument parsing, table and logbook loading, the dives the tree shows,
 * and the Dumper's value formatting. Each Dumper method turns its value into a string and hands it
 * to line, which prints prefix, name and value. The loaders print "code reason" on stderr and
 * return false, so a verb only has to exit with 1.
 */
#include "app/logic/divetreetext.h"
#include "app/logic/settingsfile.h"
#include "common/countrycode.h"
#include "common/programstate.h"
#include "lgbdump.h"
#include "platform/cnumber.h"
#include "platform/profilefile.h"
#include "platform/programdir.h"
#include "tools/logic/divefiltertest.h"

namespace lgbdump {

ProgramTexts::ProgramTexts() {
    const std::string programDir = platform::programDirectory();
    MINFO state;
    settingsfile::readLanguage(settingsfile::open(programDir), state);
    int language = state.language;
    // A negative language means the settings name none; country code 420 picks 0, any other picks
    // 1.
    if (language < 0) language = common::GetCountryCode() == 420 ? 0 : 1;
    // The first file that loads wins; with language 0 the order is 0, 1, 0, so a failing file 0 is
    // tried twice.
    for (const int choice : {language, 1, 0}) {
        common::LangStore store;
        if (common::LangStore::load(common::languageFilePath(programDir, choice), store) !=
            common::LangStore::LoadResult::Loaded)
            continue;
        store_ = std::move(store);
        loaded_ = true;
        break;
    }
    // utils_ is set up over store_ even when nothing loaded; operator() then answers with the key
    // itself and never asks utils_.
    utils_.Init(&store_);
}

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // Other control bytes and DEL become \x with two uppercase hex digits (byte 1
                // gives "\x01"); bytes from 0x80 up pass through unchanged.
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

bool parseImportArgs(const Args& args, const char* flag, ImportArgs& parsed) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The file and --into are taken only once; a repeated one falls through to the later
        // branches and, starting with "--", fails the parse. A repeated --answer overwrites the
        // earlier one.
        if (args[i] == flag && i + 1 < args.size() && parsed.file.empty()) {
            parsed.file = args[++i];
        } else if (args[i] == "--into" && i + 1 < args.size() && parsed.into.empty()) {
            parsed.into = args[++i];
        } else if (args[i] == "--answer" && i + 1 < args.size()) {
            const std::string& n = args[++i];
            // Only these exact one-character strings pass, so n[0] - '0' is the answer itself.
            if (n != "0" && n != "1" && n != "2" && n != "4") return false;
            parsed.answer = n[0] - '0';
        } else if (parsed.out.empty() && args[i].rfind("--", 0) != 0) {
            parsed.out = args[i];
        } else {
            return false;
        }
    }
    return !parsed.file.empty() && !parsed.out.empty();
}

const char* loadReason(logbook::LoadResult result) {
    switch (result) {
        case logbook::LoadCannotOpen:
            return "the file cannot be opened";
        case logbook::LoadNotALogbook:
            return "not a logbook file, or its header is damaged";
        case logbook::LoadNewerFormat:
            return "the file's format is newer than this program reads";
        // LoadOk and any other result not listed read "loaded".
        default:
            return "loaded";
    }
}

bool loadTableFile(const std::string& path, deco::DecoTables& tables) {
    if (deco::loadDecoTables(path, tables) == deco::TableLoadResult::Loaded) return true;
    std::fprintf(stderr, "1 the table file cannot be read\n");
    return false;
}

bool loadLogbookFile(const std::string& path, logbook::LogbookHeader& header, logbook::DiveList& dives,
                     logbook::LoadReport& report) {
    const logbook::LoadResult loaded = logbook::loadLogbook(path, header, dives, report);
    if (loaded == logbook::LoadOk) return true;
    std::fprintf(stderr, "%d %s\n", static_cast<int>(loaded), loadReason(loaded));
    return false;
}

std::vector<const logbook::DiveRecord*> shownDives(const logbook::LogbookHeader& header,
                                                   const logbook::DiveList& dives) {
    return divetree::treeOrder(
        dives, header.treeViewType, common::NameTables{}, [&header](const logbook::DiveRecord& dive) {
            // With the filter's switch off every dive passes this test.
            return !header.filterActive || tools::DiveMatchesFilter(&dive, &header.filter);
        });
}

void Dumper::i32(const char* name, const std::int32_t& v) {
    line(name, platform::formatInt(v));
}
void Dumper::u32(const char* name, const std::uint32_t& v) {
    line(name, platform::formatInt(v));
}
void Dumper::f64(const char* name, const double& v) {
    line(name, platform::formatDoubleShortest(v));
}
void Dumper::flag(const char* name, const bool& v) {
    line(name, v ? "1" : "0");
}
void Dumper::character(const char* name, const char& v) {
    // Printed as a number from 0 to 255: 'A' gives 65, and a byte above 127 is not negative.
    line(name, platform::formatInt(static_cast<unsigned char>(v)));
}
void Dumper::text(const char* name, const std::string& v) {
    line(name, escaped(v));
}

void Dumper::bytes(const char* name, const std::uint8_t* data, std::size_t n) {
    std::string values;
    for (std::size_t i = 0; i < n; ++i) {
        // Values are joined by single spaces ({1, 2, 255} gives "1 2 255"); with n of 0 the value
        // is empty.
        if (i > 0) values += ' ';
        values += platform::formatInt(data[i]);
    }
    line(name, values);
}

void Dumper::line(const char* name, const std::string& value) {
    // The value is printed as given; only text() escapes, so it alone cannot split an output line.
    std::printf("%s%s=%s\n", prefix_.c_str(), name, value.c_str());
}

}  // namespace lgbdump
