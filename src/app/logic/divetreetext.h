// What the dive tree shows, worked out without a window: the group a dive belongs to, the text of
// its item, where both go among their siblings, the group label with its count, and the dive's
// icons. The five view types group by year or by area and label dives by date, area or site.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/nametables.h"

namespace logbook {
struct DiveRecord;
class DiveList;
}  // namespace logbook

namespace divetree {

enum class Order { Appended, Sorted, First };

struct Placement {
    std::string groupText;
    std::string itemText;
    Order groupOrder = Order::Appended;
    Order itemOrder = Order::Appended;
};

// Local time of the start, taken to the nearest minute (never across midnight).
// False when the start has no local time.
[[nodiscard]] bool placeDive(const logbook::DiveRecord& dive, int viewType, const common::NameTables& names,
                             Placement& out);

// "<group text> <count text>", the count text being the format for one, two to four, or any
// other number of dives, formatted with n.
std::string groupLabel(const std::string& groupText, long n, const std::array<std::string, 3>& countFormats);

struct DiveImages {
    int image = 0;  // 1 with profile, 2 without; +3 when mailed
    int state = 0;  // 1 plain; +1 files attached; +2 alarm; +2 more for SOS
};
DiveImages diveImages(const logbook::DiveRecord& dive);

// The dives the tree shows, in the order it shows them: groups and items placed as the tree places
// them (sorted ones without regard to case), dives marked deleted left out, and new dives shown
// whether or not they pass.
std::vector<const logbook::DiveRecord*> treeOrder(
    const logbook::DiveList& dives, int viewType, const common::NameTables& names,
    const std::function<bool(const logbook::DiveRecord&)>& passes);

}  // namespace divetree
