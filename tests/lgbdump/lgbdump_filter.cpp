// lgbdump --filter LOGBOOK
//
// Whether each dive of the logbook passes the logbook's stored filter, in list order, deleted
// dives included: "dive.<i>.passes=1" when the filter is off or the dive passes every enabled
// criterion, else 0. Local times follow the TZ of the environment.
#include <cstdio>
#include <string>

#include "lgbdump.h"
#include "logbook/divelist.h"
#include "tools/logic/divefiltertest.h"

namespace lgbdump {
namespace {

int filterDives(const Args& args) {
    std::string input;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--filter" && i + 1 < args.size() && input.empty()) {
            input = args[++i];
        } else {
            return usage();
        }
    }
    if (input.empty()) return usage();

    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (!loadLogbookFile(input, header, dives, report)) return 1;
    for (std::size_t i = 0; i < dives.size(); ++i) {
        const bool passes = !header.filterActive || tools::DiveMatchesFilter(&dives.at(i), &header.filter);
        std::printf("dive.%zu.passes=%d\n", i, passes ? 1 : 0);
    }
    return 0;
}

const VerbRegistration registration("--filter", "--filter LOGBOOK", filterDives);

}  // namespace
}  // namespace lgbdump
