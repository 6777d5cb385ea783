// lgbdump's shared pieces: the verb table each command file registers itself in, and the
// "name=value" printer over the records' field visitors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/importworkflow.h"
#include "common/langstore.h"
#include "common/logbookstate.h"
#include "common/wutils.h"
#include "deco/logic/decotables.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"
#include "logbook/logbookfile.h"
#include "logbook/logbookheader.h"

namespace lgbdump {

using Args = std::vector<std::string>;
using VerbFn = int (*)(const Args& args);

// A command of its own, chosen when its flag is among the arguments. Each verb file defines one
// static registration; usage lines are printed in registration order.
struct VerbRegistration {
    VerbRegistration(const char* flag, const char* usageLine, VerbFn run);
};

// Prints the usage of every verb and returns 64.
int usage();

// The arguments of the import verbs: FLAG FILE [--into LOGBOOK] [--answer N] OUT, the answer being
// one of the other-dive-computer question's (0, 1, 2 or 4). False when they do not fit.
struct ImportArgs {
    std::string file;
    std::string into;
    std::string out;
    int answer = 0;
};
[[nodiscard]] bool parseImportArgs(const Args& args, const char* flag, ImportArgs& parsed);

// Backslash escapes for line breaks, tabs, backslashes and other control characters.
std::string escaped(const std::string& text);

const char* loadReason(logbook::LoadResult result);
// Loads the decompression tables at path; false, with the reason on stderr, when they cannot be read.
[[nodiscard]] bool loadTableFile(const std::string& path, deco::DecoTables& tables);
// Loads the logbook at path; false, with the result's code and reason on stderr, when it cannot.
[[nodiscard]] bool loadLogbookFile(const std::string& path, logbook::LogbookHeader& header,
                                   logbook::DiveList& dives, logbook::LoadReport& report);

// The dives the dive tree would show for this logbook, in its order: not deleted, passing the
// stored filter while its master switch is on (new dives always), grouped by the stored view type.
std::vector<const logbook::DiveRecord*> shownDives(const logbook::LogbookHeader& header,
                                                   const logbook::DiveList& dives);

// The logbook an import verb works on (lgbdump_arw.cpp): the file's header, and its dives and
// computer as the program's state holds them while the import workflow runs.
struct ImportLogbook {
    logbook::LogbookHeader header;
    common::LogbookState state;
    bool packed = false;
};

// A new logbook, or the one at into; false (the reason on stderr) when into cannot be read.
[[nodiscard]] bool openImportLogbook(const std::string& into, ImportLogbook& book);

// Prints refused=<key> and gives 3.
int refused(const char* key);

// Prints the report of the import's outcome (with corrected=<n> for DataTrak files) and saves the
// logbook to out; the exit status (3 with refused=<key> for a damaged image or a file of another
// kind).
int finishImport(ImportLogbook& book, const importflow::Outcome& outcome, bool withCorrected,
                 const std::string& out);

// The language texts every verb that shows texts takes, as the program takes them: the language
// file in the program folder that the LANGUAGE of its Pelagordin.INI names (without one, the
// language of the country as at the program's first start: Czech for 420, else English). When
// that file cannot be read, the other shipped language's; when none can be read, each text is
// its key.
class ProgramTexts {
public:
    ProgramTexts();
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

    bool loaded() const { return loaded_; }
    std::string operator()(std::string_view key) const {
        return loaded_ ? utils_.GetLangText(key) : std::string(key);
    }
    const common::WUtils& utils() const { return utils_; }

private:
    common::LangStore store_;
    common::WUtils utils_;
    bool loaded_ = false;
};

class Dumper {
public:
    explicit Dumper(std::string prefix) : prefix_(std::move(prefix)) {}

    void i32(const char* name, const std::int32_t& v);
    void u32(const char* name, const std::uint32_t& v);
    void f64(const char* name, const double& v);
    void flag(const char* name, const bool& v);
    void character(const char* name, const char& v);
    void text(const char* name, const std::string& v);
    void bytes(const char* name, const std::uint8_t* data, std::size_t n);
    void samplesFlag(const logbook::DiveRecord&) {}
    void attachmentsFlag(const logbook::DiveRecord&) {}

private:
    void line(const char* name, const std::string& value);

    std::string prefix_;
};

}  // namespace lgbdump
