// Joining a repetitive dive with its neighbour: the refusals in their order, the merged fields in
// both directions and with each option, the renumbered attachments and the 32-bit limits.
#include "tools/logic/joindives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "logbook/divecompare.h"

namespace {

using tools::JoinOptions;
using tools::JoinOutcome;
using tools::JoinRefusal;
using tools::JoinWith;

// The earlier dive's start in every fixture. SetUp sets the zone to UTC, so the local times in the
// questions match the comment.
constexpr std::uint32_t march5th2001 = 983783220;  // 2001-03-05 09:07:00 UTC

// Adds a dive as a join expects one: downloaded by a plugin, from computer model 28 on both sides,
// with samples at 10 m so surface samples at 0 m stand out. profileLength is samples ×
// sampleSeconds, which the tests' numbers treat as 20 s (90 samples for 1800 s). The returned
// pointer names the record the list owns.
logbook::DiveRecord* add(logbook::DiveList& list, std::uint32_t start, std::int32_t length, int samples = 0) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = start;
    d->diveLength = length;
    d->profileLength = samples * logbook::DiveRecord::sampleSeconds;
    d->samples.resize(static_cast<std::size_t>(samples));
    for (auto& s : d->samples) s.depth = 10.0;
    d->source = logbook::SourcePlugin;
    d->computerModel = 28;
    logbook::DiveRecord* placed = d.get();
    EXPECT_EQ(list.insert(d), logbook::DiveList::Inserted);
    return placed;
}

class Join : public testing::Test {
protected:
    // setenv and tzset put the whole process in UTC before any question formats a local time, so
    // the expected texts hold on any machine.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // E: 30 minutes with 90 samples; L: 300 s later, 20 minutes with 60 samples.
        e = add(dives, march5th2001, 1800, 90);
        l = add(dives, march5th2001 + 1800 + 300, 1200, 60);
        // L starts 300 s after E ends and records the same 300 s, the interval a join fills with
        // surface samples.
        l->surfaceInterval = 300;
    }

    // A selected dive item with no filter and the default tree view, a state in which only the
    // dives themselves can refuse.
    tools::JoinView view(logbook::DiveRecord* selected, JoinWith with) const {
        tools::JoinView v;
        v.itemSelected = true;
        v.selectedDive = selected;
        v.with = with;
        return v;
    }
    // Runs only the pair search, which changes nothing; the found pair is thrown away.
    JoinRefusal refusal(logbook::DiveRecord* selected, JoinWith request) {
        tools::JoinPair pair;
        return tools::findJoinPair(dives, view(selected, request), pair);
    }
    // One whole join, answered yes, with the options given.
    JoinOutcome join(JoinWith request, const JoinOptions& options = {}) {
        tools::JoinHooks hooks;
        hooks.confirm = [](const std::string&) { return true; };
        hooks.chooseOptions = [options](JoinOptions& o) { o = options; };
        // A previous-dive request starts from L and a next-dive request from E, so both find the
        // same pair. The formats are empty because confirm ignores the question.
        return tools::joinDives(dives, view(request == JoinWith::Previous ? l : e, request), {}, {}, hooks);
    }

    logbook::DiveList dives;
    logbook::DiveRecord* e = nullptr;
    logbook::DiveRecord* l = nullptr;
};

// Refusals about the selection and the view come first: no selection, then a group item (a
// selected item with no dive), an active filter and tree views 1 to 3, while view 4 passes. L with
// Next has no neighbour, yet the filter and view refusals still win.
TEST_F(Join, RefusalsComeInTheirOrder) {
    tools::JoinPair pair;
    tools::JoinView v = view(e, JoinWith::Next);
    v.itemSelected = false;
    EXPECT_EQ(tools::findJoinPair(dives, v, pair), JoinRefusal::NoSelection);
    v = view(nullptr, JoinWith::Next);
    EXPECT_EQ(tools::findJoinPair(dives, v, pair), JoinRefusal::GroupItem);
    // The filter and the tree view are looked at before the neighbour: the last dive with 9.
    v = view(l, JoinWith::Next);
    v.filterActive = true;
    EXPECT_EQ(tools::findJoinPair(dives, v, pair), JoinRefusal::FilterActive);
    for (int type : {1, 2, 3}) {
        v = view(l, JoinWith::Next);
        v.treeViewType = type;
        EXPECT_EQ(tools::findJoinPair(dives, v, pair), JoinRefusal::TreeView) << type;
    }
    v = view(e, JoinWith::Next);
    v.treeViewType = 4;
    EXPECT_EQ(tools::findJoinPair(dives, v, pair), JoinRefusal::None);
    // Then the request itself is checked, then whether a neighbour exists on the side asked for.
    EXPECT_EQ(refusal(e, JoinWith::None), JoinRefusal::NotAJoinRequest);
    EXPECT_EQ(refusal(e, JoinWith::Previous), JoinRefusal::NoNeighbour);
    EXPECT_EQ(refusal(l, JoinWith::Next), JoinRefusal::NoNeighbour);

    struct Case {
        const char* what;
        void (*change)(logbook::DiveRecord& e, logbook::DiveRecord& l);
        JoinRefusal expected;
        const char* key;
    };
    // Then the pair is checked; the last case sets two conditions and shows that deletion is
    // checked before the computer.
    const Case cases[] = {
        {"later deleted", [](auto&, auto& dl) { dl.deleted = true; }, JoinRefusal::DeletedDive,
         "MAINFORM_STR167"},
        {"earlier deleted", [](auto& de, auto&) { de.deleted = true; }, JoinRefusal::DeletedDive,
         "MAINFORM_STR167"},
        {"other computer", [](auto&, auto& dl) { dl.computerModel = 29; }, JoinRefusal::OtherComputer,
         "MAINFORM_STR168"},
        {"interval 0", [](auto&, auto& dl) { dl.surfaceInterval = 0; }, JoinRefusal::NotRepetitive,
         "MAINFORM_STR169"},
        {"interval -5", [](auto&, auto& dl) { dl.surfaceInterval = -5; }, JoinRefusal::NotRepetitive,
         "MAINFORM_STR169"},
        {"earlier by hand", [](auto& de, auto&) { de.source = logbook::SourceUser; },
         JoinRefusal::NotDownloaded, "MAINFORM_STR170"},
        {"later by hand", [](auto&, auto& dl) { dl.source = logbook::SourceUser; },
         JoinRefusal::NotDownloaded, "MAINFORM_STR170"},
        {"starts earlier", [](auto& de, auto& dl) { dl.startTime = de.startTime - 1; },
         JoinRefusal::StartsEarlier, "MAINFORM_STR171"},
        {"deleted before other computer",
         [](auto&, auto& dl) {
             dl.deleted = true;
             dl.computerModel = 29;
         },
         JoinRefusal::DeletedDive, "MAINFORM_STR167"},
    };
    // Each case changes the fixture's dives in place and restores them. It must give the same
    // refusal and message key from either dive of the pair.
    for (const Case& c : cases) {
        const logbook::DiveRecord savedE = *e;
        const logbook::DiveRecord savedL = *l;
        c.change(*e, *l);
        for (JoinWith request : {JoinWith::Previous, JoinWith::Next}) {
            const JoinRefusal got = refusal(request == JoinWith::Previous ? l : e, request);
            EXPECT_EQ(got, c.expected) << c.what << " " << static_cast<int>(request);
            EXPECT_STREQ(tools::joinRefusalKey(got), c.key) << c.what;
        }
        *e = savedE;
        *l = savedL;
    }
    // Equal starts pass, as does DataTrak as the source.
    l->startTime = e->startTime;
    l->source = logbook::SourceDataTrak;
    EXPECT_EQ(refusal(e, JoinWith::Next), JoinRefusal::None);
    // These two refusals have no message key.
    EXPECT_EQ(tools::joinRefusalKey(JoinRefusal::NotAJoinRequest), nullptr);
    EXPECT_EQ(tools::joinRefusalKey(JoinRefusal::NoLocalTime), nullptr);
    EXPECT_STREQ(tools::joinRefusalKey(JoinRefusal::NoSelection), "MAINFORM_STR162");
    EXPECT_STREQ(tools::joinRefusalKey(JoinRefusal::GroupItem), "MAINFORM_STR163");
    EXPECT_STREQ(tools::joinRefusalKey(JoinRefusal::FilterActive), "MAINFORM_STR164");
    EXPECT_STREQ(tools::joinRefusalKey(JoinRefusal::TreeView), "MAINFORM_STR165");
    EXPECT_STREQ(tools::joinRefusalKey(JoinRefusal::NoNeighbour), "MAINFORM_STR166");
}

// A deleted dive after L, outside the tree, still counts as L's next neighbour, so the request
// meets DeletedDive rather than NoNeighbour.
TEST_F(Join, TheNeighbourMayBeADeletedDiveTheTreeDoesNotShow) {
    logbook::DiveRecord* gone = add(dives, march5th2001 + 20000, 600);
    gone->deleted = true;
    gone->surfaceInterval = 100;
    EXPECT_EQ(refusal(l, JoinWith::Next), JoinRefusal::DeletedDive);
}

TEST_F(Join, ThePresetAddsTheIntervalAndSurfaceSamplesInBothDirections) {
    // Rebuilt for each direction. Either way E survives with its own start, and L leaves the list
    // and comes back in outcome.later, which owns it. Length 1800 + 300 + 1200 = 3300 s; samples
    // 90 + 300 / 20 = 15 + 60 = 165, with 90 to 104 at the surface.
    for (JoinWith request : {JoinWith::Previous, JoinWith::Next}) {
        SCOPED_TRACE(static_cast<int>(request));
        dives.clear();
        SetUp();
        const JoinOutcome outcome = join(request);
        ASSERT_EQ(outcome.result, JoinOutcome::Joined);
        ASSERT_EQ(outcome.earlier, e);
        EXPECT_EQ(outcome.later.get(), l);
        EXPECT_EQ(dives.size(), 1u);
        EXPECT_EQ(e->diveLength, 3300);
        EXPECT_EQ(e->profileLength, 3300);
        ASSERT_EQ(e->samples.size(), 165u);
        for (std::size_t i = 0; i < e->samples.size(); ++i) {
            const bool surface = i >= 90 && i < 105;
            EXPECT_EQ(e->samples[i].depth, surface ? 0.0 : 10.0) << i;
        }
        EXPECT_TRUE(l->samples.empty());
        EXPECT_EQ(e->startTime, march5th2001);
        EXPECT_EQ(e->surfaceInterval, 0);
    }
}

// 310 / 20 gives 15 whole surface samples, the same as 300 s, but profile and dive length grow by
// all 310 s, to 3310.
TEST_F(Join, AnIntervalNotAMultipleOf20sGrowsTheProfileByTheWholeInterval) {
    l->surfaceInterval = 310;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_EQ(e->samples.size(), 90u + 15u + 60u);
    EXPECT_EQ(e->profileLength, 1800 + 310 + 1200);
    EXPECT_EQ(e->diveLength, 1800 + 310 + 1200);
}

// Without allTime the interval counts nowhere: 1800 + 1200 = 3000 s and 90 + 60 samples.
TEST_F(Join, WithoutAllTimeOnlyTheTimesAddUp) {
    JoinOptions o;
    o.allTime = false;
    ASSERT_EQ(join(JoinWith::Next, o).result, JoinOutcome::Joined);
    EXPECT_EQ(e->diveLength, 3000);
    EXPECT_EQ(e->profileLength, 3000);
    EXPECT_EQ(e->samples.size(), 150u);
}

TEST_F(Join, SurfaceSamplesOnlyWhenTheLaterDiveHasAProfile) {
    // L without a profile: no surface samples, so E keeps its 90, yet the profile length still
    // takes the 300 s interval.
    l->samples.clear();
    l->profileLength = 0;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_EQ(e->samples.size(), 90u);
    EXPECT_EQ(e->profileLength, 1800 + 300);

    // Without any profile on either side the profile length stays 0.
    dives.clear();
    e = add(dives, march5th2001, 1800);
    l = add(dives, march5th2001 + 3000, 1200);
    l->surfaceInterval = 1200;
    ASSERT_EQ(join(JoinWith::Previous).result, JoinOutcome::Joined);
    EXPECT_EQ(e->profileLength, 0);
    // 1800 + 1200 interval + 1200 = 4200 s, while the profile length, 0 on both sides, gains
    // nothing.
    EXPECT_EQ(e->diveLength, 4200);
    EXPECT_TRUE(e->samples.empty());

    // An earlier dive without a profile gets a list of surface samples and the later ones.
    dives.clear();
    e = add(dives, march5th2001, 1800);
    l = add(dives, march5th2001 + 3000, 1200, 3);
    l->surfaceInterval = 60;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    // Three surface samples for 60 s plus L's three; the profile length counts E's 0, the 60 s
    // interval and L's 60 s.
    EXPECT_EQ(e->samples.size(), 6u);
    EXPECT_EQ(e->profileLength, 0 + 60 + 60);
}

// E's empty fields take L's values, an air temperature of 0 counting as empty. The end pressure
// comes from L, and pressureUsed is E's start minus L's end, 100 − 30 = 70. Types, activities and
// alarms are ORed: 0x14 | 0x41 = 85, 1 | 0x1000 = 4097, 1 | 0x20 = 33. Texts are joined with a
// space, so an empty other activity becomes " photo".
TEST_F(Join, FieldsFilledTakenAndCombined) {
    e->airTemperature = 0.0;
    l->airTemperature = 24.5;
    e->startPressure = 100;
    e->endPressure = 50;
    l->startPressure = 180;
    l->endPressure = 30;
    e->comment = "first";
    l->comment = "second";
    e->otherActivity = "";
    l->otherActivity = "photo";
    e->diveType = 0x14;
    l->diveType = 0x41;
    e->activities = 1;
    l->activities = 0x1000;
    e->alarms = 1;
    l->alarms = 0x20;
    l->area = "Krk";
    e->site = "Vrak";
    l->site = "Plic";
    l->weather = 2;
    l->suit = 3;
    l->tankVolume = 12;
    e->buddies = "";
    l->buddies = "Jana";
    l->altitudeClass = 2;
    l->altitude = 450;
    e->visibilityBottom = 8.0;
    l->visibilityBottom = 2.0;
    const logbook::DiveRecord before = *e;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    // Every field of the earlier dive that changed, and nothing else: the site and the bottom
    // visibility it had stay, the start pressure is its own, the later profile is appended.
    EXPECT_EQ(logbook::diffDiveRecords(before, *e),
              (std::vector<std::string>{
                  "area: \"\" -> \"Krk\"", "altitudeClass: 0 -> 2", "altitude: -1 -> 450", "weather: 0 -> 2",
                  "airTemperature: 0 -> 24.5", "suit: 0 -> 3", "tankVolume: 0 -> 12", "endPressure: 50 -> 30",
                  "profileLength: 1800 -> 3300", "diveLength: 1800 -> 3300", "pressureUsed: 0 -> 70",
                  "diveType: 20 -> 85", "activities: 1 -> 4097", "otherActivity: \"\" -> \" photo\"",
                  "buddies: \"\" -> \"Jana\"", "comment: \"first\" -> \"first second\"", "alarms: 1 -> 33",
                  "samples: 90 -> 165"}));
}

TEST_F(Join, WhatTheEarlierDiveHasStays) {
    e->airTemperature = 18.0;
    l->airTemperature = 24.5;
    e->comment = "";
    l->comment = "";
    e->startPressure = 50;
    l->endPressure = 80;
    e->altitudeClass = 1;
    e->altitude = 200;
    l->altitudeClass = 3;
    l->altitude = 2000;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_DOUBLE_EQ(e->airTemperature, 18.0);
    EXPECT_EQ(e->comment, " ");
    EXPECT_EQ(e->pressureUsed, 0);  // 50 - 80 is negative
    EXPECT_EQ(e->altitudeClass, 1);
    EXPECT_EQ(e->altitude, 200);

    // A negative zero counts as empty too.
    dives.clear();
    SetUp();
    e->airTemperature = -0.0;
    l->airTemperature = 21.0;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_DOUBLE_EQ(e->airTemperature, 21.0);
}

// The preset has four options on, the four none clears, and the two that all adds off. With
// maxDepth the deeper dive wins (25 over 20, 20 over 15); without it E's depth stays unless it is
// 0. Bottom time with its option is L's; without it, L's fills only E's 0.
TEST_F(Join, EachOptionDecidesItsField) {
    struct Values {
        double maxDepth, water, t1, t2, t3;
        std::int32_t bottom, altitudeClass, altitude;
    };
    struct Case {
        const char* what;
        JoinOptions options;
        Values earlier, later, expected;
    };
    JoinOptions none;
    none.maxDepth = none.waterTemp = none.allTime = none.bottomTime = false;
    JoinOptions all;
    all.altitude = all.termClima = true;
    const double nan = std::nan("");
    // Thermoclines without termClima fill only E's zeros, so −1 stays. With it L's three are
    // copied, −1 included. Altitude without its option fills only a class of 0, and with it L's
    // class and altitude are taken.
    const Case cases[] = {
        {"preset, deeper and colder later",
         JoinOptions{},
         {20, 18, 0.0, -1, 5, 600, 1, 100},
         {25, 16, 8, 9, 10, 300, 2, 900},
         {25, 16, 8, -1, 5, 300, 1, 100}},
        {"preset, shallower and warmer later",
         JoinOptions{},
         {20, 18, -1, -1, -1, 600, 0, -1},
         {15, 20, 8, 9, 10, 0, 2, 900},
         {20, 18, -1, -1, -1, 0, 2, 900}},
        {"none set",
         none,
         {0, 18, 0, 0, 0, 0, 1, 100},
         {15, 12, 8, 9, 10, 400, 2, 900},
         {15, 12, 8, 9, 10, 400, 1, 100}},
        {"none set, earlier values kept",
         none,
         {20, 18, 3, 4, 5, 600, 1, 100},
         {25, 20, 8, 9, 10, 400, 2, 900},
         {20, 18, 3, 4, 5, 600, 1, 100}},
        {"all set",
         all,
         {20, 18, 3, 4, 5, 600, 1, 100},
         {25, 16, -1, 9, -1, 0, 2, 900},
         {25, 16, -1, 9, -1, 0, 2, 900}},
        {"unordered water temperature with the option",
         JoinOptions{},
         {20, 18, -1, -1, -1, 0, 1, 1},
         {20, nan, -1, -1, -1, 0, 1, 1},
         {20, nan, -1, -1, -1, 0, 1, 1}},
        {"unordered water temperature without it",
         none,
         {20, 18, -1, -1, -1, 0, 1, 1},
         {20, nan, -1, -1, -1, 0, 1, 1},
         {20, 18, -1, -1, -1, 0, 1, 1}},
        {"unordered depth copies nothing",
         JoinOptions{},
         {20, 18, -1, -1, -1, 0, 1, 1},
         {nan, 18, -1, -1, -1, 0, 1, 1},
         {20, 18, -1, -1, -1, 0, 1, 1}},
    };
    auto apply = [](logbook::DiveRecord& d, const Values& v) {
        d.maxDepth = v.maxDepth;
        d.waterTemperature = v.water;
        d.thermocline1 = v.t1;
        d.thermocline2 = v.t2;
        d.thermocline3 = v.t3;
        d.bottomTime = v.bottom;
        d.altitudeClass = v.altitudeClass;
        d.altitude = v.altitude;
    };
    // NaN never equals itself, so two NaNs count as the same here.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Case& c : cases) {
        dives.clear();
        SetUp();
        apply(*e, c.earlier);
        apply(*l, c.later);
        ASSERT_EQ(join(JoinWith::Next, c.options).result, JoinOutcome::Joined) << c.what;
        EXPECT_TRUE(same(e->maxDepth, c.expected.maxDepth)) << c.what << " depth " << e->maxDepth;
        EXPECT_TRUE(same(e->waterTemperature, c.expected.water))
            << c.what << " water " << e->waterTemperature;
        EXPECT_EQ(e->thermocline1, c.expected.t1) << c.what;
        EXPECT_EQ(e->thermocline2, c.expected.t2) << c.what;
        EXPECT_EQ(e->thermocline3, c.expected.t3) << c.what;
        EXPECT_EQ(e->bottomTime, c.expected.bottom) << c.what;
        EXPECT_EQ(e->altitudeClass, c.expected.altitudeClass) << c.what;
        EXPECT_EQ(e->altitude, c.expected.altitude) << c.what;
    }
}

// L's ids are renumbered from above E's counter 3, not from E's highest id 2: 1 becomes 4 and 2
// becomes 5. The counter becomes 5, and L's samples that point to those attachments are changed to
// match.
TEST_F(Join, LaterAttachmentsAreRenumberedAboveTheEarlierCounter) {
    e->attachments = {{1, "a.jpg"}, {2, "b.jpg"}};
    e->lastAttachmentId = 3;  // a third one was removed again
    e->samples[5].attachmentId = 2;
    l->attachments = {{1, "c.jpg"}, {2, "d.jpg"}};
    l->lastAttachmentId = 2;
    l->samples[0].attachmentId = 1;
    l->samples[7].attachmentId = 2;
    const JoinOutcome outcome = join(JoinWith::Next);
    ASSERT_EQ(outcome.result, JoinOutcome::Joined);
    ASSERT_EQ(e->attachments.size(), 4u);
    EXPECT_EQ(e->attachments[0].id, 1);
    EXPECT_EQ(e->attachments[1].id, 2);
    EXPECT_EQ(e->attachments[2].id, 4);
    EXPECT_EQ(e->attachments[2].path, "c.jpg");
    EXPECT_EQ(e->attachments[3].id, 5);
    EXPECT_EQ(e->lastAttachmentId, 5);
    EXPECT_EQ(e->samples[5].attachmentId, 2);
    // L's samples follow 90 of E and 15 at the surface.
    EXPECT_EQ(e->samples[105].attachmentId, 4);
    // L's sample 7 sits at 105 + 7 = 112.
    EXPECT_EQ(e->samples[112].attachmentId, 5);
    // outcome.later keeps the emptied L.
    EXPECT_TRUE(outcome.later->attachments.empty());

    // Without anything attached to the later dive the counter stays.
    dives.clear();
    SetUp();
    e->lastAttachmentId = 7;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_EQ(e->lastAttachmentId, 7);
}

// Each case pushes one sum past int32: E's length near the maximum plus 1200 s, with or without
// 300 s more; L's profile near the maximum plus E's 1800; 65536 surface samples, one more than
// allowed; or L's id 5 renumbered above E's counter at maximum − 1. Each must be refused as
// NotRepetitive before beforeMerge runs, with both dives still in the list and E unchanged.
TEST_F(Join, SumsBeyond32BitsAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* what;
        void (*change)(logbook::DiveRecord& e, logbook::DiveRecord& l);
        bool allTime;
    };
    const Case cases[] = {
        {"dive length",
         [](auto& de, auto&) { de.diveLength = std::numeric_limits<std::int32_t>::max() - 1000; }, true},
        {"dive length without interval",
         [](auto& de, auto&) { de.diveLength = std::numeric_limits<std::int32_t>::max() - 1000; }, false},
        {"profile length",
         [](auto&, auto& dl) { dl.profileLength = std::numeric_limits<std::int32_t>::max() - 10; }, true},
        {"surface samples", [](auto&, auto& dl) { dl.surfaceInterval = 65536 * 20; }, true},
        {"attachment ids",
         [](auto& de, auto& dl) {
             de.lastAttachmentId = std::numeric_limits<std::int32_t>::max() - 1;
             dl.attachments = {{5, "x"}};
             dl.lastAttachmentId = 5;
         },
         true},
    };
    for (const Case& c : cases) {
        dives.clear();
        SetUp();
        c.change(*e, *l);
        const logbook::DiveRecord before = *e;
        JoinOptions o;
        o.allTime = c.allTime;
        bool merging = false;
        tools::JoinHooks hooks;
        hooks.confirm = [](const std::string&) { return true; };
        hooks.chooseOptions = [o](JoinOptions& options) { options = o; };
        // beforeMerge marks the point where the dives begin to change, so it must not be reached.
        hooks.beforeMerge = [&merging] { merging = true; };
        const JoinOutcome outcome = tools::joinDives(dives, view(e, JoinWith::Next), {}, {}, hooks);
        EXPECT_EQ(outcome.result, JoinOutcome::Refused) << c.what;
        EXPECT_EQ(outcome.refusal, JoinRefusal::NotRepetitive) << c.what;
        EXPECT_FALSE(merging) << c.what;
        EXPECT_EQ(dives.size(), 2u) << c.what;
        EXPECT_EQ(e->diveLength, before.diveLength) << c.what;
        EXPECT_EQ(e->samples.size(), before.samples.size()) << c.what;
    }
    // 65,535 surface samples are still allowed.
    dives.clear();
    SetUp();
    // 65535 × 20 + 19 s gives 65535 whole samples, the most allowed; the 19 s left over adds no
    // sample.
    l->surfaceInterval = 65535 * 20 + 19;
    ASSERT_EQ(join(JoinWith::Next).result, JoinOutcome::Joined);
    EXPECT_EQ(e->samples.size(), 90u + 65535u + 60u);
}

// The question names each start to the minute the dive tree shows: 09:07:40 reads 09:08.
TEST_F(Join, TheQuestionRoundsTheStartsAsTheTreeDoes) {
    e->startTime += 40;
    // The first format takes day, month, year, hour, minute, area and site of E; only its first 17
    // characters, the date and rounded time, are checked.
    tools::JoinPair pair{e, l};
    std::string question;
    ASSERT_EQ(tools::joinQuestion(pair, "%02d.%02d.%04d %02d:%02d %s/%s + ", "", question),
              JoinRefusal::None);
    EXPECT_EQ(question.substr(0, 17), "05.03.2001 09:08 ");
}

TEST_F(Join, TheQuestionNamesBothDivesAndNoMeansNothingChanges) {
    e->area = "Krk";
    e->site = "Plic";
    l->area = "Krk";
    tools::JoinPair pair{e, l};
    std::string question;
    ASSERT_EQ(
        tools::joinQuestion(pair, "%02d.%02d.%04d %02d:%02d %s/%s + ", "%d.%d.%d %d:%d %s/%s?", question),
        JoinRefusal::None);
    // L starts 1800 + 300 = 2100 s, 35 minutes, after E, hence 9:42. The trailing "?" is the
    // second format's own character after L's empty site.
    EXPECT_EQ(question, "05.03.2001 09:07 Krk/Plic + 5.3.2001 9:42 Krk/?");

    std::string asked;
    bool optionsShown = false;
    tools::JoinHooks hooks;
    // Confirm answers no, so the join is Declined, the options hook never runs and both dives stay
    // as they were. The question is E's text followed directly by L's.
    hooks.confirm = [&asked](const std::string& q) {
        asked = q;
        return false;
    };
    hooks.chooseOptions = [&optionsShown](JoinOptions&) { optionsShown = true; };
    const JoinOutcome outcome =
        tools::joinDives(dives, view(e, JoinWith::Next), "%02d.%02d.%04d %02d:%02d %s %s|",
                         "%02d.%02d.%04d %02d:%02d %s %s", hooks);
    EXPECT_EQ(outcome.result, JoinOutcome::Declined);
    EXPECT_EQ(asked, "05.03.2001 09:07 Krk Plic|05.03.2001 09:42 Krk ");
    EXPECT_FALSE(optionsShown);
    EXPECT_EQ(dives.size(), 2u);
    EXPECT_EQ(e->samples.size(), 90u);
}

TEST_F(Join, TheOptionsStartFromThePresetEveryTime) {
    std::vector<std::uint32_t> seen;
    tools::JoinHooks hooks;
    hooks.confirm = [](const std::string&) { return true; };
    // Each call records what it was offered and then switches every option off. The second join is
    // still offered the preset, so a choice does not carry over.
    hooks.chooseOptions = [&seen](JoinOptions& o) {
        seen.push_back(tools::joinOptionBits(o));
        o = tools::joinOptionsFromBits(0);
    };
    ASSERT_EQ(tools::joinDives(dives, view(e, JoinWith::Next), {}, {}, hooks).result, JoinOutcome::Joined);
    // A third dive 20000 s after E's start, past the merged E's 3300 s and with an interval,
    // becomes E's next neighbour.
    l = add(dives, march5th2001 + 20000, 600);
    l->surfaceInterval = 100;
    ASSERT_EQ(tools::joinDives(dives, view(e, JoinWith::Next), {}, {}, hooks).result, JoinOutcome::Joined);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x1B, 0x1B}));  // bits 0, 1, 3, 4
}

TEST(JoinOptionBits, FollowTheFieldOrder) {
    // All 64 combinations of six options go to bits and back unchanged, so each option has a bit
    // of its own: bit 0 is maxDepth and bit 5 (32) is termClima.
    for (std::uint32_t bits = 0; bits < 64; ++bits)
        EXPECT_EQ(tools::joinOptionBits(tools::joinOptionsFromBits(bits)), bits);
    const JoinOptions only = tools::joinOptionsFromBits(1);
    EXPECT_TRUE(only.maxDepth);
    EXPECT_FALSE(only.waterTemp || only.altitude || only.allTime || only.bottomTime || only.termClima);
    EXPECT_TRUE(tools::joinOptionsFromBits(32).termClima);
}

}  // namespace
