// lgbdump --stats LOGBOOK
//
// Counts the dives the tree would show under the logbook's own tree view into the statistics
// record and prints its 38 counters, one field=value line each, arrays as field.i=value.
#include <cstdio>
#include <string>
#include <vector>

#include "lgbdump.h"
#include "logbook/divelist.h"
#include "tools/logic/divestatistics.h"

namespace lgbdump {
namespace {

int stats(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "--stats") return usage();
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (!loadLogbookFile(args[1], header, dives, report)) return 1;
    const std::vector<const logbook::DiveRecord*> shown = shownDives(header, dives);
    for (const auto& [name, value] : tools::statisticsFields(tools::countDives(shown, dives))) {
        std::printf("%s=%ld\n", name.c_str(), static_cast<long>(value));
    }
    return 0;
}

const VerbRegistration registration("--stats", "--stats LOGBOOK", stats);

}  // namespace
}  // namespace lgbdump
