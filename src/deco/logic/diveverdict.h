// The one verdict on a recorded dive: whether what the record holds after the start of its final
// ascent meets what the tables asked at that moment. The tables are read where the ascent starts,
// never at a cursor: a lookup over the ascent, the stops or a shallow stay afterwards would count
// them as bottom time. The tables see one bottom and one ascent; whatever else the profile holds
// (an ascent before a return to depth, stops out of order, a shallow part before a deep one) they
// cannot see, so the profile and the ascent after its last sample are also run through the tissue
// model the shipped tables come from: where it breaks the model's limits, the dive is never said to
// have met them. The decompression page, its printout and lgbdump show this one verdict wherever the
// cursor stands; it is computed once per dive.
#pragma once

#include <cstdint>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace deco {

enum class VerdictKind {
    NotJudged,         // no result, or nothing of the ascent was recorded
    Met,               // the stops were held and no leg ran too fast
    Beyond,            // beyond the tables: with a profile outside them, without one no claim
    EndedDeep,         // the record ends at depth, before the ascent
    StopShort,         // a stop the tables asked was skipped or held short
    TooFast,           // a leg of the ascent ran faster than the tables' speed
    ShortAfterBottom,  // no profile: less time after the bottom time than the ascent and stops take
    ModelBroken,       // the tables' reading was met, but the profile broke the model's limits
    Damaged,           // a profile that contradicts the recorded maximum, or holds no depth below the surface
};

struct DiveVerdict {
    VerdictKind kind = VerdictKind::NotJudged;
    // Samples (for a dive without samples: 20-second steps) up to the start of the final ascent;
    // the evaluation below is the tables' answer for them.
    std::int32_t ascentStart = 0;
    DecoEvaluation evaluation;
    double depth = 0.0;         // m: the stop held short, where the record ends, or where the fast leg starts
    double toDepth = 0.0;       // m: where the fast leg ends
    std::int32_t held = 0;      // s: at the stop, or recorded after the bottom time
    std::int32_t owed = 0;      // s: the stop's time, or the ascent's and stops' time
    double speed = 0.0;         // m/min the fast leg ran at
    double allowedSpeed = 0.0;  // m/min the tables give there

    // ModelBroken: where the model's limits were first broken.
    std::int32_t modelTime = 0;  // s from the start of the dive
    double ceiling = 0.0;  // m: the shallowest depth the tissues tolerated there (depth: where the diver was)
    // Damaged: the samples whose depth is no number, the deepest of the others and the recorded maximum.
    std::int32_t badSamples = 0;
    double deepestSample = 0.0;  // m
    double recordedMax = 0.0;    // m

    // s from the end of this dive: the longest of what is left of the cabin-flight waits of the
    // dives that ended within a day before it started (see carryEarlierWaits); 0 for none.
    std::int32_t carriedWait = 0;

    // Beyond: where the tables end. tablesEndDepth above 0: the dive went deeper than their deepest
    // row (tablesEndDepth; the dive's deepest in depth). Otherwise tablesEndTime above 0: their rows
    // for dives to tablesRowDepth reach tablesEndTime, and the dive counts held there. Neither: the
    // reading of a deeper part of the dive went beyond them.
    double tablesEndDepth = 0.0;     // m
    double tablesRowDepth = 0.0;     // m
    std::int32_t tablesEndTime = 0;  // s

    // The dive's altitude lies this far below sea level, m: the tables judged it at sea level.
    std::int32_t belowSeaLevel = 0;

    bool withProfile = false;  // the dive has a recorded profile
    // The dive's bottom time does not fit its profile (the diver stayed at depth long after it, or
    // it lies in the stops or past the record's end): the record's own ascent start was judged.
    bool bottomTimeIgnored = false;

    // The record breaks what the tables asked (beyond them with a profile counts: it left them), or
    // the tables cannot vouch for it: never shown as met.
    bool broken() const {
        return kind == VerdictKind::EndedDeep || kind == VerdictKind::StopShort ||
               kind == VerdictKind::TooFast || kind == VerdictKind::ShortAfterBottom ||
               kind == VerdictKind::ModelBroken || kind == VerdictKind::Damaged ||
               (kind == VerdictKind::Beyond && withProfile);
    }
    // The record broke what the tables or the model asked, or cannot be read: a violation. Beyond
    // the tables is none: they end there and cannot judge the dive (the model still can).
    bool violated() const { return broken() && kind != VerdictKind::Beyond; }
};

// A stop is held from half a metre above its depth to a metre and a half below it.
inline constexpr double stopHeldAbove = 0.5;  // m
inline constexpr double stopHeldBelow = 1.5;  // m
// A sample step short of a stop's time is allowed: the 20-second samples cannot place the arrival
// and the departure more closely.
inline constexpr std::int32_t stopTimeSlack = logbook::DiveRecord::sampleSeconds;  // s
// A leg of one to three samples runs too fast when it rises more than the tables' speed allows over
// its time plus this many metres: a leg of one sample may rise at up to 16 m/min where the tables
// give 10, a minute's leg at 12 m/min. A sample is the depth at a moment the computer does not
// state within its 20 s, so a single sample may show a metre or two of an ascent early; the real
// Aladin ascents in our fixtures rise at most 2.5 m in a sample (7.5 m/min) and 6.6 m in a minute,
// well inside, while a shoot to the surface (54 m/min) or an ascent at 20 m/min or more is caught.
inline constexpr double ascentSlack = 2.0;  // m
// A descent of more than this after the bottom time is a return to depth.
inline constexpr double returnDepth = 3.0;  // m
// A stop counts only while the diver has not yet risen this far above it: half way to the next stop
// of a 3-m ladder. Time at a stop after the diver went shallower no longer counts for it.
inline constexpr double stopPassed = 1.5;  // m
// A bottom time the record contradicts: the diver stays within returnDepth of the depth at its end,
// below the stops, for longer than this after it.
inline constexpr std::int32_t bottomTimeSlack = 3 * 60;  // s

// The samples up to the start of the final ascent: after the last return to depth below the stops
// the tables ask there; where the dive has a bottom time, that, unless the diver went deeper again
// later or the record contradicts it (see bottomTimeSlack; then bottomTimeIgnored is set). The last
// sample of the bottom counts, the first one of the ascent does not.
std::int32_t finalAscentStart(const DecoTables& tables, const logbook::DiveRecord& dive,
                              bool* bottomTimeIgnored = nullptr);

// The verdict, with the tables' answer at the start of the final ascent (marked repetitive for a
// repetitive dive). The checks, in this order; the first that finds something decides:
//  1. a profile that contradicts the recorded maximum: Damaged (the tables' answer for the whole
//     record shown);
//  2. the tables' reading where the final ascent starts (finalAscentStart): none, NotJudged;
//  3. a reading of a damaged profile: Damaged; one beyond the tables: Beyond, with where they end;
//  4. without samples, the time recorded after the bottom time: ShortAfterBottom, or Met (without a
//     bottom time, NotJudged);
//  5. the ascent's speed from the dive's deepest point on: TooFast;
//  6. where the record ends: EndedDeep;
//  7. the stops, also from an earlier start of the ascent: StopShort, or Met;
//  8. for a profile met or beyond the tables (or not judged), the model: ModelBroken;
//  9. a repetitive dive that met the tables: NotJudged.
DiveVerdict judgeDive(const DecoTables& tables, const logbook::DiveRecord& dive, bool repetitive);

// A later dive never shortens the wait before flying an earlier one set: the cabin-flight wait of
// the verdict's evaluation is raised to what is left, at the end of dive, of the wait each dive of
// the list shows (its own verdict) that ended within repetitiveWindow before dive started.
void carryEarlierWaits(const DecoTables& tables, const logbook::DiveRecord& dive,
                       const logbook::DiveList& dives, DiveVerdict& v);

// The verdict of a dive of the list as the page shows it: judgeDive with the dive's repetitive
// mark, and the waits of the dives before it carried.
DiveVerdict judgeListedDive(const DecoTables& tables, const logbook::DiveRecord& dive,
                            const logbook::DiveList& dives);

}  // namespace deco
