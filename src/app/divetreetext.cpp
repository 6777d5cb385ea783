/*
 * Turns a dive record into what the dive tree shows. placeDive picks the group text, the item text
 * and how each is ordered for a view type. groupLabel adds the dive count in one of three plural
 * forms, and diveImages picks the item's picture and its state marks. treeOrder builds a throwaway
 * DiveTree to get the order in which the dives would appear for a view type and filter.
 */
#include "app/divetreetext.h"

#include "app/divetree.h"
#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace divetree {

namespace {

constexpr std::uint32_t alarmBits = 0x39;  // ascent, decompression, workload, SOS
constexpr std::uint32_t sosBit = 0x20;

// An empty area or site shows as a question mark, so no group or item text has a blank part.
std::string orUnknown(const std::string& text) { return text.empty() ? "?" : text; }

}  // namespace

bool placeDive(const logbook::DiveRecord& dive, int viewType, const common::NameTables& names,
               Placement& out) {
    std::tm t{};
    const std::time_t start = dive.startTime;
    // A start time that localtime_r cannot convert leaves the dive unplaced: false is returned and
    // out stays untouched.
    if (!localtime_r(&start, &t)) return false;
    common::RoundToMinute(t);
    const int year = t.tm_year + 1900;
    // tm_mon runs from 0 to 11, so MonthNames is indexed from zero.
    const std::string& month = names.MonthNames[static_cast<std::size_t>(t.tm_mon)];
    const std::string area = orUnknown(dive.area);
    const std::string site = orUnknown(dive.site);

    // New dives share one group placed first, whatever the view type; their item text carries the
    // year because the group text does not.
    if (dive.isNew) {
        out.groupText = names.NewDivesGroupName;
        out.groupOrder = Order::First;
        out.itemText = common::formatText("%04d %02d. %s %02d:%02d", year, t.tm_mday, month, t.tm_hour, t.tm_min);
        out.itemOrder = Order::Appended;
        return true;
    }
    // View types 1 and 4 group by year, and 2 and 3 by area; any other value, 0 included, groups
    // by year and names the area in the item. For example, type 3 with an empty site on 5 March
    // 2021 at 09:07 gives "? - 2021  05. <month> 09:07".
    switch (viewType) {
        case 1:
            out.groupText = common::formatText("%d", year);
            out.groupOrder = Order::Appended;
            out.itemText = common::formatText("%s - %02d. %s %02d:%02d", area, t.tm_mday, month, t.tm_hour, t.tm_min);
            out.itemOrder = Order::Sorted;
            break;
        case 2:
            out.groupText = area;
            out.groupOrder = Order::Sorted;
            out.itemText = common::formatText("%04d  %02d. %s %02d:%02d - %s", year, t.tm_mday, month, t.tm_hour,
                                              t.tm_min, site);
            out.itemOrder = Order::Appended;
            break;
        case 3:
            out.groupText = area;
            out.groupOrder = Order::Sorted;
            out.itemText = common::formatText("%s - %04d  %02d. %s %02d:%02d", site, year, t.tm_mday, month, t.tm_hour,
                                              t.tm_min);
            out.itemOrder = Order::Sorted;
            break;
        case 4:
            out.groupText = common::formatText("%d", year);
            out.groupOrder = Order::Appended;
            out.itemText = common::formatText("%02d. %s %02d:%02d - %s", t.tm_mday, month, t.tm_hour, t.tm_min, site);
            out.itemOrder = Order::Appended;
            break;
        default:
            out.groupText = common::formatText("%d", year);
            out.groupOrder = Order::Appended;
            out.itemText = common::formatText("%02d. %s %02d:%02d - %s", t.tm_mday, month, t.tm_hour, t.tm_min, area);
            out.itemOrder = Order::Appended;
            break;
    }
    return true;
}

std::string groupLabel(const std::string& groupText, long n, const std::array<std::string, 3>& countFormats) {
    // A count of 1 takes the first format, 2 to 4 the second, and 0 or 5 upwards the third; 3
    // dives give groupText, a space and countFormats[1] filled with 3.
    const std::string& format = n == 1 ? countFormats[0] : (n >= 2 && n <= 4) ? countFormats[1] : countFormats[2];
    return groupText + " " + common::formatText(format, n);
}

DiveImages diveImages(const logbook::DiveRecord& dive) {
    DiveImages images;
    // The image is 1 with samples and 2 without, plus 3 once the dive has been mailed, so a mailed
    // dive without samples gets 5.
    images.image = (dive.samples.empty() ? 2 : 1) + (dive.mailedTime != 0 ? 3 : 0);
    // The state starts at 1 and adds 1 for attachments, 2 for any alarm bit, and 2 more for SOS.
    // Because sosBit lies inside alarmBits, SOS always gives at least 5, and SOS with attachments
    // gives 1+1+2+2 = 6.
    images.state = 1;
    if (!dive.attachments.empty()) images.state += 1;
    if (dive.alarms & alarmBits) images.state += 2;
    if (dive.alarms & sosBit) images.state += 2;
    return images;
}

std::vector<const logbook::DiveRecord*> treeOrder(
    const logbook::DiveList& dives, int viewType, const common::NameTables& names,
    const std::function<bool(const logbook::DiveRecord&)>& passes) {
    // No widget is involved: the model runs the same rebuild the window's tree does, so the order
    // returned matches what the tree would show.
    DiveTree tree(names);
    tree.rebuild(dives, viewType, passes);
    return tree.dives();
}

}  // namespace divetree
