/*
 * Tests DiveList::insert, which takes a dive by unique_ptr, keeps dives ordered by start, and
 * refuses (Overlaps) a dive whose span meets a live one, leaving the pointer with the caller. A
 * span runs from start to start plus the longer of the dive and profile lengths, and its end is
 * inclusive. A new dive that overlaps only deleted dives replaces them. A null pointer gives
 * NoDive. Under a DiveList::BulkInsert scope, insert takes a faster path, so the last two tests
 * feed the same dives to a list with the scope and to one without it, and require the same answers
 * and order. liveCount, next/prev, purgeDeleted, hasDeleted and the offer observer are also
 * checked.
 */
#include "logbook/divelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using logbook::DiveList;
using logbook::DiveRecord;

constexpr std::uint32_t tenOClock = 1'000'000'000;

// With length 0 a dive still occupies its start second, so two dives with the same start overlap.
std::unique_ptr<DiveRecord> dive(std::uint32_t start, std::int32_t diveLength = 0,
                                 std::int32_t profileLength = 0, bool deleted = false) {
    auto d = std::make_unique<DiveRecord>();
    d->startTime = start;
    d->diveLength = diveLength;
    d->profileLength = profileLength;
    d->deleted = deleted;
    return d;
}

std::vector<std::uint32_t> starts(const DiveList& list) {
    std::vector<std::uint32_t> out;
    for (const auto& d : list) out.push_back(d->startTime);
    return out;
}

// Inserts the dives (start, length) into bulk under a bulk insert and into walked without one;
// the answers of each.
std::pair<std::vector<int>, std::vector<int>> insertBoth(
    DiveList& bulk, DiveList& walked, const std::vector<std::tuple<std::uint32_t, std::int32_t>>& dives) {
    // first holds the answers under BulkInsert, second those of the plain walk, both stored as
    // int.
    std::pair<std::vector<int>, std::vector<int>> results;
    {
        // The scope ends before the second loop, so walked is filled without the bulk path.
        DiveList::BulkInsert scope(bulk);
        for (auto [s, l] : dives) {
            auto d = dive(s, l);
            results.first.push_back(bulk.insert(d));
        }
    }
    for (auto [s, l] : dives) {
        auto d = dive(s, l);
        results.second.push_back(walked.insert(d));
    }
    return results;
}

TEST(DiveList, EmptyRecordHasTheEmptyValues) {
    const DiveRecord d;
    // A default record uses -1 for unknown altitude, thermocline and visibility.
    EXPECT_EQ(d.altitude, -1);
    EXPECT_EQ(d.thermocline3, -1.0);
    EXPECT_EQ(d.visibilityBottom, -1.0);
    EXPECT_EQ(d.reservedChar, ' ');
    EXPECT_EQ(d.notePlacement, 1);
    EXPECT_TRUE(d.samples.empty());
}

TEST(DiveList, OverlapRuleAtItsInclusiveEnd) {
    struct Case {
        std::uint32_t start;
        DiveList::InsertResult expected;
    };
    // A starts at 10:00:00, dive length 3,600 s, profile 3,000 s.
    const Case cases[] = {
        {tenOClock, DiveList::Overlaps},         // same start
        {tenOClock + 3600, DiveList::Overlaps},  // exactly at the end
        {tenOClock + 3601, DiveList::Inserted},  // one second later
        {tenOClock - 10, DiveList::Inserted},    // earlier, and too short to reach A
    };
    for (const Case& c : cases) {
        DiveList list;
        auto a = dive(tenOClock, 3600, 3000);
        ASSERT_EQ(list.insert(a), DiveList::Inserted);
        auto d = dive(c.start, 5);
        EXPECT_EQ(list.insert(d), c.expected) << c.start - tenOClock;
        // Insert takes ownership and nulls the pointer only when it answers Inserted.
        EXPECT_EQ(d == nullptr, c.expected == DiveList::Inserted) << "a refused dive stays with the caller";
    }
}

TEST(DiveList, TheLongerOfTheTwoLengthsCounts) {
    DiveList list;
    // A spans 3000 s, so b at +2000 lies inside it, and c, starting 100 s before A with length
    // 200, ends 100 s into it.
    auto a = dive(tenOClock, 600, 3000);  // the profile runs longer than the logged time
    ASSERT_EQ(list.insert(a), DiveList::Inserted);
    auto b = dive(tenOClock + 2000);
    EXPECT_EQ(list.insert(b), DiveList::Overlaps);
    auto c = dive(tenOClock - 100, 200);  // the new dive reaches into A
    EXPECT_EQ(list.insert(c), DiveList::Overlaps);
}

TEST(DiveList, KeepsOrderAndCountsLiveDives) {
    DiveList list;
    // The dives are inserted out of order and have zero length, so none overlap and the list sorts
    // them by start.
    for (std::uint32_t s : {300u, 100u, 200u, 50u}) {
        auto d = dive(s * 1000);
        ASSERT_EQ(list.insert(d), DiveList::Inserted);
    }
    auto gone = dive(400000, 0, 0, true);
    ASSERT_EQ(list.insert(gone), DiveList::Inserted);
    EXPECT_EQ(starts(list), (std::vector<std::uint32_t>{50000, 100000, 200000, 300000, 400000}));
    // The deleted dive at 400000 is listed but not counted as live.
    EXPECT_EQ(list.liveCount(), 4);
    EXPECT_EQ(list.next(&list.at(1))->startTime, 200000u);
    EXPECT_EQ(list.prev(&list.at(0)), nullptr);
    std::unique_ptr<DiveRecord> none;
    EXPECT_EQ(list.insert(none), DiveList::NoDive);
}

TEST(DiveList, ANewDiveReplacesTheDeletedDiveItOverlaps) {
    DiveList list;
    // The deleted dive at 100 is the only one a new dive at 100 overlaps.
    for (auto [start, deleted] : {std::pair{100u, true}, {1000u, false}, {2000u, false}}) {
        auto d = dive(start, 0, 0, deleted);
        ASSERT_EQ(list.insert(d), DiveList::Inserted);
    }
    auto replacement = dive(100);
    DiveRecord* placed = replacement.get();
    // The replacement takes the deleted dive's place, so the list keeps three dives, all live,
    // with the new one first.
    ASSERT_EQ(list.insert(replacement), DiveList::Inserted);
    EXPECT_EQ(starts(list), (std::vector<std::uint32_t>{100, 1000, 2000}));
    EXPECT_EQ(&list.at(0), placed);
    EXPECT_EQ(list.prev(placed), nullptr);
    EXPECT_EQ(list.liveCount(), 3);

    DiveList single;
    // The deleted dive spans 500 to 600, so a dive at 550 replaces it and becomes the only one.
    auto only = dive(500, 100, 0, true);
    ASSERT_EQ(single.insert(only), DiveList::Inserted);
    auto inside = dive(550);
    ASSERT_EQ(single.insert(inside), DiveList::Inserted);
    EXPECT_EQ(starts(single), (std::vector<std::uint32_t>{550}));
}

TEST(DiveList, RefusedDivesAreStillOfferedToTheHistories) {
    DiveList list;
    std::vector<std::string> offered;
    // The observer is called for each dive passed to insert, before or regardless of the answer.
    list.setOfferObserver([&](const DiveRecord& d) { offered.push_back(d.site); });
    auto a = dive(100);
    a->site = "Bled";
    ASSERT_EQ(list.insert(a), DiveList::Inserted);
    auto b = dive(100);
    b->site = "Piran";
    // Both start at 100, so Piran is refused but was still offered.
    EXPECT_EQ(list.insert(b), DiveList::Overlaps);
    EXPECT_EQ(offered, (std::vector<std::string>{"Bled", "Piran"}));
}

TEST(DiveList, PurgeRemovesOnlyDeletedDives) {
    DiveList list;
    EXPECT_EQ(list.purgeDeleted(), 0);
    for (std::uint32_t s : {1u, 2u, 3u, 4u, 5u}) {
        // Odd starts (100, 300, 500) are marked deleted, so the purge removes three dives.
        auto d = dive(s * 100, 0, 0, s % 2 == 1);
        ASSERT_EQ(list.insert(d), DiveList::Inserted);
    }
    EXPECT_TRUE(list.hasDeleted());
    EXPECT_EQ(list.purgeDeleted(), 3);
    EXPECT_EQ(starts(list), (std::vector<std::uint32_t>{200, 400}));
    EXPECT_FALSE(list.hasDeleted());
}

TEST(DiveList, BulkAppendGivesTheSameAnswersAsTheWalk) {
    // Dives that each reach the next start must be refused on the fast path too.
    DiveList bulk;
    DiveList walked;
    const std::vector<std::tuple<std::uint32_t, std::int32_t>> dives = {
        {1000, 100}, {1100, 5000},         {2000, 10}, {2005, 0},       {7000, 10},
        {6100, 0},   {0xFFFFFF00u, 0x200}, {50, 10},   {0xFFFFFF10u, 0}};
    const auto [bulkResults, walkResults] = insertBoth(bulk, walked, dives);
    EXPECT_EQ(bulkResults, walkResults);
    EXPECT_EQ(starts(bulk), starts(walked));
    // 0 is Inserted and 2 is Overlaps. 1000+100 ends exactly at 1100, and 2000+10 covers 2005, so
    // both later dives are refused. 6100 and 50 arrive after later starts, and one dive's end
    // passes 2^32.
    EXPECT_EQ(bulkResults, (std::vector<int>{0, 2, 0, 2, 0, 0, 0, 0, 0}));
}

// A merge inserts the dives of one logbook between those of another: the bulk insert starts its
// walk near where the dive goes, and answers as the walk from the head does, whatever lies before
// (a long dive reaching far, deleted dives the new one replaces, a length that wraps around, a
// negative one).
TEST(DiveList, ABulkMergeGivesTheSameAnswersAsTheWalk) {
    struct Held {
        std::uint32_t start;
        std::int32_t length, profile;
        bool deleted;
    };
    const std::vector<Held> held = {{1000, 100, 0, false},          {5000, 90000, 0, false},
                                    {200000, 60, 0, true},          {300000, 60, 0, false},
                                    {400000, 0, 120, true},         {400100, 0, 0, true},
                                    {500000, -1, 0, false},         {600000, 10, 0, false},
                                    {0xFFFFFF00u, 0x200, 0, false}, {0xFFFFFFF0u, 0, 0x7FFFFFFF, false}};
    const std::vector<std::tuple<std::uint32_t, std::int32_t>> merged = {
        {500, 10},     {1050, 10},     {2000, 10},   {95000, 10},      {96000, 10},
        {199990, 30},  {250000, 10},   {300030, 10}, {399990, 200},    {500010, 10},
        {599000, 999}, {599000, 1001}, {700000, 10}, {0xFFFFFF50u, 0}, {0xFFFFFFF8u, 0}};
    // Every held dive must be accepted before merging, so both lists start identical.
    const auto fill = [&held](DiveList& list) {
        for (const Held& h : held) {
            auto d = dive(h.start, h.length, h.profile, h.deleted);
            ASSERT_EQ(list.insert(d), DiveList::Inserted) << h.start;
        }
    };
    DiveList bulk;
    DiveList walked;
    fill(bulk);
    fill(walked);
    const auto [bulkResults, walkResults] = insertBoth(bulk, walked, merged);
    EXPECT_EQ(bulkResults, walkResults);
    EXPECT_EQ(starts(bulk), starts(walked));
    // Both answer kinds must occur, so the equality above checks real refusals and real inserts.
    EXPECT_NE(std::count(walkResults.begin(), walkResults.end(), DiveList::Overlaps), 0);
    EXPECT_NE(std::count(walkResults.begin(), walkResults.end(), DiveList::Inserted), 0);
}

}  // namespace
