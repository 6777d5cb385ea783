// The logbook file's field tables, in file order, as one visitor per record kind. The reader, the
// writer and the text dump all walk these, so the order and the formats that carry each field are
// written down once. A visitor provides:
//   i32(name, std::int32_t&)   u32(name, std::uint32_t&)   f64(name, double&)   flag(name, bool&)
//   character(name, char&)     text(name, std::string&)    bytes(name, std::uint8_t*, n)
//   samplesFlag(DiveRecord&)   attachmentsFlag(DiveRecord&)
// Integer fields are 4 bytes on file whatever their sign; bytes() arrays are one u32 per byte.
// The dive, sample and attachment walks also take a const record, for visitors that only read
// (the record comparison in divecompare.h).
#pragma once

#include <concepts>
#include <type_traits>

#include "logbook/diverecord.h"
#include "logbook/logbookheader.h"

namespace logbook {

inline constexpr int logbookFormat = 6;  // written, and the newest one read

// R is T or const T.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

template <class V>
void visitFilter(V& v, DiveFilter& f) {
    v.flag("byYear", f.byYear);
    v.flag("yearEq", f.yearEq);
    v.flag("yearGreater", f.yearGreater);
    v.flag("yearLess", f.yearLess);
    v.i32("year", f.year);
    v.flag("byMonth", f.byMonth);
    v.flag("monthEq", f.monthEq);
    v.flag("monthGreater", f.monthGreater);
    v.flag("monthLess", f.monthLess);
    v.i32("month", f.month);
    v.flag("byTime", f.byTime);
    v.flag("timeFrom", f.timeFrom);
    v.flag("timeTo", f.timeTo);
    v.i32("timeOfDay", f.timeOfDay);
    v.flag("bySite", f.bySite);
    v.text("siteText", f.siteText);
    v.flag("byAltitude", f.byAltitude);
    v.i32("altitudeClass", f.altitudeClass);
    v.flag("repetitiveOnly", f.repetitiveOnly);
    v.flag("byDepth", f.byDepth);
    v.flag("depthAtLeast", f.depthAtLeast);
    v.flag("depthAtMost", f.depthAtMost);
    v.f64("depth", f.depth);
    v.flag("byLength", f.byLength);
    v.flag("lengthAtLeast", f.lengthAtLeast);
    v.flag("lengthAtMost", f.lengthAtMost);
    v.i32("diveLength", f.diveLength);
    v.flag("byType", f.byType);
    v.u32("diveType", f.diveType);
    v.flag("byActivity", f.byActivity);
    v.u32("activityMask", f.activityMask);
    v.text("otherActivityText", f.otherActivityText);
    v.flag("byBuddies", f.byBuddies);
    v.text("buddiesText", f.buddiesText);
    v.flag("byComment", f.byComment);
    v.text("commentText", f.commentText);
    v.flag("byAlarm", f.byAlarm);
    v.u32("alarmMask", f.alarmMask);
    // The file keeps "at most" before "at least" for the surface, the other way for the bottom.
    v.flag("bySurfaceVisibility", f.bySurfaceVisibility);
    v.flag("surfaceVisibilityAtMost", f.surfaceVisibilityAtMost);
    v.flag("surfaceVisibilityAtLeast", f.surfaceVisibilityAtLeast);
    v.f64("surfaceVisibility", f.surfaceVisibility);
    v.flag("byBottomVisibility", f.byBottomVisibility);
    v.flag("bottomVisibilityAtLeast", f.bottomVisibilityAtLeast);
    v.flag("bottomVisibilityAtMost", f.bottomVisibilityAtMost);
    v.f64("bottomVisibility", f.bottomVisibility);
}

// Header fields without the filter, which follows them.
template <class V>
void visitHeader(V& v, LogbookHeader& h, int format) {
    v.i32("computerSerial", h.computer.serial);
    v.i32("diveCount", h.diveCount);
    v.i32("batteryLevel", h.computer.batteryLevel);
    v.i32("deviceDiveCounter", h.computer.deviceDiveCounter);
    v.i32("computerModel", h.computer.model);
    v.flag("deviceBit1", h.computer.deviceBit1);
    v.flag("deviceBit0", h.computer.deviceBit0);
    v.i32("presetTank", h.presetTank);
    v.i32("presetStartPressure", h.presetStartPressure);
    v.i32("presetSuit", h.presetSuit);
    v.text("presetBuddies", h.presetBuddies);
    v.i32("treeViewType", h.treeViewType);
    v.flag("filterActive", h.filterActive);
    v.u32("selectedStart", h.selectedStart);
    if (format >= 4) v.text("logbookId", h.logbookId);
    if (format >= 6) v.i32("selectedPluginId", h.selectedPluginId);
}

// A dive's own fields, from behind the record magic up to its samples.
template <class V, RecordOf<DiveRecord> D>
void visitDive(V& v, D& d, int format) {
    v.flag("deleted", d.deleted);
    v.flag("isNew", d.isNew);
    v.i32("source", d.source);
    v.u32("startTime", d.startTime);
    v.i32("logByte1", d.logByte1);
    v.text("area", d.area);
    v.text("site", d.site);
    v.i32("altitudeClass", d.altitudeClass);
    v.i32("altitude", d.altitude);
    v.i32("surfaceInterval", d.surfaceInterval);
    v.i32("weather", d.weather);
    v.f64("airTemperature", d.airTemperature);
    v.i32("suit", d.suit);
    v.i32("tankVolume", d.tankVolume);
    v.i32("startPressure", d.startPressure);
    v.i32("endPressure", d.endPressure);
    v.f64("maxDepth", d.maxDepth);
    v.i32("profileLength", d.profileLength);
    v.i32("diveLength", d.diveLength);
    v.i32("bottomTime", d.bottomTime);
    v.f64("waterTemperature", d.waterTemperature);
    v.f64("thermocline1", d.thermocline1);
    v.f64("thermocline2", d.thermocline2);
    v.f64("thermocline3", d.thermocline3);
    v.i32("pressureUsed", d.pressureUsed);
    v.f64("consumption", d.consumption);
    v.u32("diveType", d.diveType);
    v.u32("activities", d.activities);
    v.text("otherActivity", d.otherActivity);
    v.text("buddies", d.buddies);
    v.text("comment", d.comment);
    v.u32("alarms", d.alarms);
    v.i32("deviceClock", d.deviceClock);
    v.u32("downloadTime", d.downloadTime);
    v.i32("computerModel", d.computerModel);
    v.i32("computerSerial", d.computerSerial);
    v.i32("computerMatch", d.computerMatch);
    v.i32("logByte2", d.logByte2);
    v.flag("idealRatio", d.idealRatio);
    v.character("reservedChar", d.reservedChar);
    v.f64("visibilitySurface", d.visibilitySurface);
    v.f64("visibilityBottom", d.visibilityBottom);
    v.bytes("logBytes", d.logBytes.data(), d.logBytes.size());
    v.samplesFlag(d);
    v.bytes("profileHead", d.profileHead.data(), d.profileHead.size());
    v.attachmentsFlag(d);
    if (format >= 2) {
        v.flag("reverseNotes", d.reverseNotes);
        v.i32("notePlacement", d.notePlacement);
    }
    if (format >= 3) {
        v.u32("mailedTime", d.mailedTime);
        v.flag("groupExpanded", d.groupExpanded);
    }
    if (format >= 6) {
        v.i32("reservedInt", d.reservedInt);
        v.i32("lastAttachmentId", d.lastAttachmentId);
    }
}

// One sample entry behind its "last" flag.
template <class V, RecordOf<ProfileSample> S>
void visitSample(V& v, S& s, int format) {
    v.f64("depth", s.depth);
    v.u32("eventBits", s.eventBits);
    v.u32("warningWord", s.warningWord);
    v.u32("extraByte", s.extraByte);
    v.text("note", s.note);
    v.flag("reservedFlag", s.reservedFlag);
    if (format >= 5) v.i32("attachmentId", s.attachmentId);
}

// One attachment entry behind its "last" flag.
template <class V, RecordOf<Attachment> A>
void visitAttachment(V& v, A& a, int format) {
    v.text("path", a.path);
    if (format >= 5) v.i32("id", a.id);
}

}  // namespace logbook
