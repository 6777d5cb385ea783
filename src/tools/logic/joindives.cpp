/*
 * Joins a dive with its neighbour in the list into one record, in steps that joinDives runs in
 * order. findJoinPair picks the earlier and the later dive and refuses pairs that cannot be
 * joined. joinQuestion builds the confirmation text from both local start times, and checkJoinSums
 * refuses sums that would not fit the 32-bit fields. mergeDives then moves the later dive's data
 * into the earlier record. Any refusal or a declined question stops the run before a record is
 * touched. The six options can also be packed into bits 0..5 for storing.
 */
#include "tools/logic/joindives.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "common/checkedformat.h"
#include "common/numberformat.h"

namespace tools {

namespace {

constexpr std::int32_t lastDownloadSource = 3;  // 1 plug-in, 2 raw image, 3 DataTrak; 5 is by hand
// The most surface samples a join may add; checkJoinSums refuses above this.
constexpr std::int64_t maxSurfaceSamples = 65535;

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Only with allTime and a later dive that has a profile: the surface interval in whole samples,
// remainder dropped, so 610 s with a sampleSeconds of 20 gives 30.
std::int64_t surfaceSampleCount(const logbook::DiveRecord& later, const JoinOptions& options) {
    if (!options.allTime || later.samples.empty()) return 0;
    return later.surfaceInterval / logbook::DiveRecord::sampleSeconds;
}

// The earlier dive's identifiers all lie at or below this; the later dive's ids are added to it.
std::int64_t attachmentBase(const logbook::DiveRecord& earlier) {
    // Starts from the stored counter and rises to the largest attachment id, so the base is above
    // every id even when the counter lags behind.
    std::int64_t base = earlier.lastAttachmentId;
    for (const logbook::Attachment& a : earlier.attachments) base = std::max<std::int64_t>(base, a.id);
    return base;
}

bool laterHasLinks(const logbook::DiveRecord& later) {
    return !later.attachments.empty() ||
           std::any_of(later.samples.begin(), later.samples.end(),
                       [](const logbook::ProfileSample& s) { return s.attachmentId != 0; });
}

// The counter the merged dive goes on from: above every identifier it holds or links to.
std::int64_t mergedCounter(const logbook::DiveRecord& earlier, const logbook::DiveRecord& later) {
    // Example: earlier counter 5 with ids up to 7, and later counter 3 with ids 1..3, give base 7
    // and counter max(5, 10, 8..10) = 10. Without any attachment or linked sample in the later
    // dive, the earlier counter is kept.
    std::int64_t counter = earlier.lastAttachmentId;
    if (!laterHasLinks(later)) return counter;
    const std::int64_t base = attachmentBase(earlier);
    counter = std::max(counter, base + later.lastAttachmentId);
    for (const logbook::Attachment& a : later.attachments) counter = std::max(counter, base + a.id);
    for (const logbook::ProfileSample& s : later.samples) {
        if (s.attachmentId != 0) counter = std::max(counter, base + s.attachmentId);
    }
    return counter;
}

std::int64_t filledStartPressure(const logbook::DiveRecord& earlier, const logbook::DiveRecord& later) {
    // Fills an empty (0) start pressure from the later dive, as mergeDives does, so checkJoinSums
    // tests the same difference that mergeDives stores.
    return earlier.startPressure == 0 ? later.startPressure : earlier.startPressure;
}

bool localStart(std::uint32_t start, std::tm& t) {
    // Returns false when a start cannot be turned into a local time; joinQuestion reports this as
    // NoLocalTime.
    return common::StartMinute(start, t);
}

std::string describe(std::string_view format, const std::tm& t, const logbook::DiveRecord& dive) {
    // Fills the format with day, month 1..12, four-digit year, hour, minute, area and site; tm_mon
    // counts from 0 and tm_year from 1900.
    return common::formatText(format, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
                              dive.area, dive.site);
}

}  // namespace

std::uint32_t joinOptionBits(const JoinOptions& o) {
    // Bit 0 is max depth, 1 water temperature, 2 altitude, 3 all time, 4 bottom time and 5
    // thermoclines; joinOptionsFromBits reads the same layout and ignores higher bits.
    return (o.maxDepth ? 1u : 0u) | (o.waterTemp ? 2u : 0u) | (o.altitude ? 4u : 0u) | (o.allTime ? 8u : 0u) |
           (o.bottomTime ? 16u : 0u) | (o.termClima ? 32u : 0u);
}

JoinOptions joinOptionsFromBits(std::uint32_t bits) {
    JoinOptions o;
    o.maxDepth = bits & 1u;
    o.waterTemp = bits & 2u;
    o.altitude = bits & 4u;
    o.allTime = bits & 8u;
    o.bottomTime = bits & 16u;
    o.termClima = bits & 32u;
    return o;
}

const char* joinRefusalKey(JoinRefusal refusal) {
    // Refusals without a case here, such as None, NotAJoinRequest and NoLocalTime, give null.
    switch (refusal) {
        case JoinRefusal::NoSelection:
            return "MAINFORM_STR162";
        case JoinRefusal::GroupItem:
            return "MAINFORM_STR163";
        case JoinRefusal::FilterActive:
            return "MAINFORM_STR164";
        case JoinRefusal::TreeView:
            return "MAINFORM_STR165";
        case JoinRefusal::NoNeighbour:
            return "MAINFORM_STR166";
        case JoinRefusal::DeletedDive:
            return "MAINFORM_STR167";
        case JoinRefusal::OtherComputer:
            return "MAINFORM_STR168";
        case JoinRefusal::NotRepetitive:
            return "MAINFORM_STR169";
        case JoinRefusal::NotDownloaded:
            return "MAINFORM_STR170";
        case JoinRefusal::StartsEarlier:
            return "MAINFORM_STR171";
        default:
            return nullptr;
    }
}

JoinRefusal findJoinPair(const logbook::DiveList& dives, const JoinView& view, JoinPair& pair) {
    // Checks run in this order and the first failure is returned; pair is written only when every
    // check passes.
    if (!view.itemSelected) return JoinRefusal::NoSelection;
    if (!view.selectedDive) return JoinRefusal::GroupItem;
    if (view.filterActive) return JoinRefusal::FilterActive;
    // Only the views by year in time order keep neighbours in the list next to each other.
    if (view.treeViewType != 0 && view.treeViewType != 4) return JoinRefusal::TreeView;
    JoinPair found;
    // Previous makes the selected dive the later one and Next makes it the earlier one, so earlier
    // always comes first in the list.
    if (view.with == JoinWith::Previous) {
        found.later = view.selectedDive;
        found.earlier = dives.prev(view.selectedDive);
        if (!found.earlier) return JoinRefusal::NoNeighbour;
    } else if (view.with == JoinWith::Next) {
        found.earlier = view.selectedDive;
        found.later = dives.next(view.selectedDive);
        if (!found.later) return JoinRefusal::NoNeighbour;
    } else {
        return JoinRefusal::NotAJoinRequest;
    }
    const logbook::DiveRecord& e = *found.earlier;
    const logbook::DiveRecord& l = *found.later;
    if (e.deleted || l.deleted) return JoinRefusal::DeletedDive;
    if (l.computerModel != e.computerModel) return JoinRefusal::OtherComputer;
    // A later dive with no surface interval is not repetitive and cannot be joined onto the one
    // before it.
    if (l.surfaceInterval < 1) return JoinRefusal::NotRepetitive;
    if (e.source > lastDownloadSource || l.source > lastDownloadSource) return JoinRefusal::NotDownloaded;
    // Equal start times pass.
    if (l.startTime < e.startTime) return JoinRefusal::StartsEarlier;
    pair = found;
    return JoinRefusal::None;
}

JoinRefusal joinQuestion(const JoinPair& pair, std::string_view earlierFormat, std::string_view laterFormat,
                         std::string& question) {
    std::tm e{};
    std::tm l{};
    if (!localStart(pair.earlier->startTime, e) || !localStart(pair.later->startTime, l))
        return JoinRefusal::NoLocalTime;
    // The two descriptions are run together, earlier first; on a refusal, question is left as it
    // was.
    question = describe(earlierFormat, e, *pair.earlier) + describe(laterFormat, l, *pair.later);
    return JoinRefusal::None;
}

JoinRefusal checkJoinSums(const logbook::DiveRecord& e, const logbook::DiveRecord& l,
                          const JoinOptions& options) {
    // Mirrors mergeDives: the surface interval counts only with allTime, so lengths 1800 and 1200
    // with 600 s between them give 3600 with it and 3000 without.
    const std::int64_t interval = options.allTime ? l.surfaceInterval : 0;
    const std::int64_t diveLength = std::int64_t{e.diveLength} + interval + l.diveLength;
    std::int64_t profileLength = e.profileLength;
    // With allTime and both profile lengths 0, mergeDives leaves the profile length alone, so the
    // check keeps it unchanged.
    if (!options.allTime || e.profileLength != 0 || l.profileLength != 0) {
        profileLength = std::int64_t{e.profileLength} + interval + l.profileLength;
    }
    const std::int64_t pressureUsed = filledStartPressure(e, l) - l.endPressure;
    // Any sum that overflows is reported as NotRepetitive; there is no refusal of its own for it.
    if (!fitsInt32(diveLength) || !fitsInt32(profileLength) || !fitsInt32(pressureUsed) ||
        surfaceSampleCount(l, options) > maxSurfaceSamples || !fitsInt32(mergedCounter(e, l))) {
        return JoinRefusal::NotRepetitive;
    }
    return JoinRefusal::None;
}

void mergeDives(logbook::DiveRecord& e, logbook::DiveRecord& l, const JoinOptions& options) {
    // The earlier dive's values win; the later dive only fills what is empty, 0, or -1 for
    // altitude.
    if (e.area.empty()) e.area = l.area;
    if (e.site.empty()) e.site = l.site;

    if (options.altitude) {
        e.altitudeClass = l.altitudeClass;
        e.altitude = l.altitude;
    } else {
        if (e.altitudeClass == 0) e.altitudeClass = l.altitudeClass;
        if (e.altitude == -1) e.altitude = l.altitude;
    }

    if (e.weather == 0) e.weather = l.weather;
    if (e.airTemperature == 0.0) e.airTemperature = l.airTemperature;
    if (e.suit == 0) e.suit = l.suit;
    if (e.tankVolume == 0) e.tankVolume = l.tankVolume;
    if (e.startPressure == 0) e.startPressure = l.startPressure;
    // The end pressure always comes from the later dive, which ended last.
    e.endPressure = l.endPressure;

    // With the option the deeper of the two is kept; without it the later depth is taken only when
    // the earlier one is 0.
    if (options.maxDepth) {
        if (l.maxDepth > e.maxDepth) e.maxDepth = l.maxDepth;
    } else if (e.maxDepth == 0.0) {
        e.maxDepth = l.maxDepth;
    }

    // Counted before the later samples are moved below, because surfaceSampleCount gives 0 once l
    // has no samples.
    const std::int64_t surfaceSamples = surfaceSampleCount(l, options);
    if (options.allTime) {
        // The casts rely on checkJoinSums having passed with the same options, which joinDives
        // ensures before calling this.
        e.diveLength =
            static_cast<std::int32_t>(std::int64_t{e.diveLength} + l.surfaceInterval + l.diveLength);
        if (e.profileLength != 0 || l.profileLength != 0) {
            e.profileLength = static_cast<std::int32_t>(std::int64_t{e.profileLength} + l.surfaceInterval +
                                                        l.profileLength);
        }
        // The diver was at the surface between the dives: one sample at 0 m every 20 s.
        e.samples.resize(e.samples.size() + static_cast<std::size_t>(surfaceSamples));
    } else {
        // Without allTime the profile lengths are added even when both are 0.
        e.diveLength = static_cast<std::int32_t>(std::int64_t{e.diveLength} + l.diveLength);
        e.profileLength = static_cast<std::int32_t>(std::int64_t{e.profileLength} + l.profileLength);
    }

    if (options.bottomTime) {
        e.bottomTime = l.bottomTime;
    } else if (e.bottomTime == 0) {
        e.bottomTime = l.bottomTime;
    }

    // The lower water temperature wins; if either one is NaN the comparison fails, and the later
    // value is taken only with the waterTemp option.
    const bool lower = l.waterTemperature < e.waterTemperature;
    const bool unordered = std::isunordered(l.waterTemperature, e.waterTemperature);
    if (lower || (options.waterTemp && unordered)) e.waterTemperature = l.waterTemperature;

    if (options.termClima) {
        e.thermocline1 = l.thermocline1;
        e.thermocline2 = l.thermocline2;
        e.thermocline3 = l.thermocline3;
    } else {
        // Only a zero counts as empty here; -1 marks "none" and stays.
        if (e.thermocline1 == 0.0) e.thermocline1 = l.thermocline1;
        if (e.thermocline2 == 0.0) e.thermocline2 = l.thermocline2;
        if (e.thermocline3 == 0.0) e.thermocline3 = l.thermocline3;
    }

    // Worked from the filled start pressure and the later end pressure; a rise in pressure gives
    // 0, not a negative figure.
    const std::int64_t used = std::int64_t{e.startPressure} - e.endPressure;
    e.pressureUsed = used < 0 ? 0 : static_cast<std::int32_t>(used);

    // The bit fields are combined; other activity and comment are joined with a space even when a
    // side is empty, so two empty texts give " ".
    e.diveType |= l.diveType;
    e.activities |= l.activities;
    e.otherActivity = e.otherActivity + " " + l.otherActivity;
    if (e.buddies.empty()) e.buddies = l.buddies;
    e.comment = e.comment + " " + l.comment;
    e.alarms |= l.alarms;

    // The later dive's attachments go above the earlier dive's identifiers; its samples keep
    // pointing at their own files.
    const std::int64_t base = attachmentBase(e);
    const std::int64_t counter = mergedCounter(e, l);
    for (logbook::ProfileSample& s : l.samples) {
        if (s.attachmentId != 0) s.attachmentId = static_cast<std::int32_t>(base + s.attachmentId);
        e.samples.push_back(std::move(s));
    }
    // l is left with no samples and no attachments, ready to be taken out of the list.
    l.samples.clear();
    for (logbook::Attachment& a : l.attachments) {
        a.id = static_cast<std::int32_t>(base + a.id);
        e.attachments.push_back(std::move(a));
    }
    l.attachments.clear();
    e.lastAttachmentId = static_cast<std::int32_t>(counter);
}

JoinOutcome joinDives(logbook::DiveList& dives, const JoinView& view, std::string_view earlierFormat,
                      std::string_view laterFormat, const JoinHooks& hooks) {
    // A refusal comes back in outcome.refusal with the result left at its default; a missing
    // confirm hook counts as declining.
    JoinOutcome outcome;
    JoinPair pair;
    outcome.refusal = findJoinPair(dives, view, pair);
    if (outcome.refusal != JoinRefusal::None) return outcome;

    std::string question;
    outcome.refusal = joinQuestion(pair, earlierFormat, laterFormat, question);
    if (outcome.refusal != JoinRefusal::None) return outcome;
    if (!hooks.confirm || !hooks.confirm(question)) {
        outcome.result = JoinOutcome::Declined;
        return outcome;
    }

    JoinOptions options;  // the preset, afresh for every join
    // The hook may change the preset options; checkJoinSums then checks exactly what mergeDives
    // will use.
    if (hooks.chooseOptions) hooks.chooseOptions(options);
    outcome.refusal = checkJoinSums(*pair.earlier, *pair.later, options);
    if (outcome.refusal != JoinRefusal::None) return outcome;

    // beforeMerge runs only once every check has passed, just before the first change to a record.
    if (hooks.beforeMerge) hooks.beforeMerge();
    mergeDives(*pair.earlier, *pair.later, options);
    // The later dive leaves the list and the outcome holds what take returns; the earlier dive
    // stays in place as the joined dive.
    outcome.later = dives.take(pair.later);
    outcome.earlier = pair.earlier;
    outcome.result = JoinOutcome::Joined;
    return outcome;
}

}  // namespace tools
