/*
 * Works out, without a window, what the dive tree shows. For one dive and a view type it gives the
 * group and item texts and whether each is sorted, appended or put first. It also builds a group's
 * label with its count and picks the dive's icon numbers. treeOrder gives the shown order by
 * building a real DiveTree. The texts are joined by hand with appendPadded, each matching the
 * printf format noted beside it.
 */
#include "app/logic/divetreetext.h"

#include <ctime>

#include "app/logic/divetree.h"
#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace divetree {

namespace {

constexpr std::uint32_t alarmBits = 0x39;  // ascent, decompression, workload, SOS
constexpr std::uint32_t sosBit = 0x20;

// What an empty area or site shows.
const std::string unknownText = "?";

}  // namespace

namespace {

// printf's %0<width>d, appended (the sign counts in the width).
void appendPadded(std::string& out, int value, int width) {
    // Ten digits hold any unsigned 32-bit magnitude, so twelve chars are enough.
    char digits[12];
    int n = 0;
    auto rest = static_cast<unsigned>(value);
    if (value < 0) {
        out.push_back('-');
        // The negation is done in unsigned arithmetic so INT_MIN has a magnitude: 0u - 2147483648u
        // is 2147483648.
        rest = 0u - rest;
        // The sign uses one place of the width: -5 at width 2 gives "-5", at width 3 "-05".
        --width;
    }
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // The width only pads and never cuts: 12345 at width 4 stays "12345".
    for (int pad = n; pad < width; ++pad) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

// "DD. <month> HH:MM", as "%02d. %s %02d:%02d" gives it.
void appendDayAndTime(std::string& out, const std::tm& t, const std::string& month) {
    appendPadded(out, t.tm_mday, 2);
    out += ". ";
    out += month;
    out.push_back(' ');
    appendPadded(out, t.tm_hour, 2);
    out.push_back(':');
    appendPadded(out, t.tm_min, 2);
}

}  // namespace

// The texts are put together directly rather than through the formatter: ten thousand dives are
// placed at every rebuild of the tree. Each text is what the format in its comment gives.
bool placeDive(const logbook::DiveRecord& dive, int viewType, const common::NameTables& names,
               Placement& out) {
    std::tm t{};
    // A start with no local time returns false before `out` is touched, so the caller's previous
    // texts remain.
    if (!common::StartMinute(dive.startTime, t)) return false;
    const int year = t.tm_year + 1900;
    // tm_mon runs 0 to 11, the index into MonthNames.
    const std::string& month = names.MonthNames[static_cast<std::size_t>(t.tm_mon)];
    const std::string& area = dive.area.empty() ? unknownText : dive.area;
    const std::string& site = dive.site.empty() ? unknownText : dive.site;
    std::string& item = out.itemText;
    // `out` may be reused from dive to dive, so item is cleared here; groupText is assigned or
    // cleared on every path below.
    item.clear();

    // New dives share one group placed first, whatever the view type, with their items appended.
    if (dive.isNew) {
        out.groupText = names.NewDivesGroupName;
        out.groupOrder = Order::First;
        // "%04d %02d. %s %02d:%02d"
        appendPadded(item, year, 4);
        item.push_back(' ');
        appendDayAndTime(item, t, month);
        out.itemOrder = Order::Appended;
        return true;
    }
    switch (viewType) {
        case 1:
            out.groupText.clear();
            // Width 1 never pads, which is plain %d: year 2023 gives "2023".
            appendPadded(out.groupText, year, 1);  // "%d"
            out.groupOrder = Order::Appended;
            // "%s - %02d. %s %02d:%02d"
            item += area;
            item += " - ";
            appendDayAndTime(item, t, month);
            // This view and view 3 sort their items by text; the other views append them in the
            // order the dives come.
            out.itemOrder = Order::Sorted;
            break;
        case 2:
            out.groupText = area;
            out.groupOrder = Order::Sorted;
            // "%04d  %02d. %s %02d:%02d - %s"
            appendPadded(item, year, 4);
            item += "  ";
            appendDayAndTime(item, t, month);
            item += " - ";
            item += site;
            out.itemOrder = Order::Appended;
            break;
        case 3:
            out.groupText = area;
            out.groupOrder = Order::Sorted;
            // "%s - %04d  %02d. %s %02d:%02d"
            item += site;
            item += " - ";
            appendPadded(item, year, 4);
            item += "  ";
            appendDayAndTime(item, t, month);
            out.itemOrder = Order::Sorted;
            break;
        case 4:
            out.groupText.clear();
            appendPadded(out.groupText, year, 1);  // "%d"
            out.groupOrder = Order::Appended;
            // "%02d. %s %02d:%02d - %s"
            appendDayAndTime(item, t, month);
            item += " - ";
            item += site;
            out.itemOrder = Order::Appended;
            break;
        // Any view type other than 1 to 4, 0 included, groups by year and labels items by date and
        // area.
        default:
            out.groupText.clear();
            appendPadded(out.groupText, year, 1);  // "%d"
            out.groupOrder = Order::Appended;
            // "%02d. %s %02d:%02d - %s"
            appendDayAndTime(item, t, month);
            item += " - ";
            item += area;
            out.itemOrder = Order::Appended;
            break;
    }
    return true;
}

std::string groupLabel(const std::string& groupText, long n, const std::array<std::string, 3>& countFormats) {
    // A count of 1 picks [0], 2 to 4 pick [1], and everything else picks [2], including 0, 5 and
    // negatives. For example, n 11 picks [2].
    const std::string& format = n == 1               ? countFormats[0]
                                : (n >= 2 && n <= 4) ? countFormats[1]
                                                     : countFormats[2];
    return groupText + " " + common::formatText(format, n);
}

DiveImages diveImages(const logbook::DiveRecord& dive) {
    DiveImages images;
    // A dive without samples that was mailed gives 2 + 3 = 5; a dive with samples that was not
    // mailed gives 1.
    images.image = (dive.samples.empty() ? 2 : 1) + (dive.mailedTime != 0 ? 3 : 0);
    images.state = 1;
    if (!dive.attachments.empty()) images.state += 1;
    if (dive.alarms & alarmBits) images.state += 2;
    // sosBit is one of alarmBits, so an SOS alarm adds 2 twice. That gives state 5, or 6 when
    // files are attached.
    if (dive.alarms & sosBit) images.state += 2;
    return images;
}

std::vector<const logbook::DiveRecord*> treeOrder(
    const logbook::DiveList& dives, int viewType, const common::NameTables& names,
    const std::function<bool(const logbook::DiveRecord&)>& passes) {
    // A full rebuild is made on each call, so the order is exactly the one the tree would show.
    DiveTree tree(names);
    tree.rebuild(dives, viewType, passes);
    return tree.shownDives();
}

}  // namespace divetree
