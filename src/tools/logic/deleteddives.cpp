#include "tools/logic/deleteddives.h"

#include <ctime>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "logbook/diverecord.h"

namespace tools {

std::string deletedDiveLine(const logbook::DiveRecord& dive) {
    std::tm t{};
    std::string when;
    if (common::StartMinute(dive.startTime, t)) {
        when = common::formatText("%04d %02d %02d. %02d:%02d -- ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                  t.tm_hour, t.tm_min);
    } else {
        when = "???? ?? ??. ??:?? -- ";
    }
    return when + dive.area + "/" + dive.site;
}

bool restoreDive(logbook::DiveRecord& dive, RestoreCounters& counters) {
    if (!dive.deleted) return false;
    dive.deleted = false;
    counters.markLogbookModified();
    counters.countAddedDive();
    return true;
}

}  // namespace tools
