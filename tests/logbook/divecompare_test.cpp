/*
 * Checks that diffDiveRecords and diffDiveLists report each differing field as a "name: old ->
 * new" line, and that DiveRecord's operator== and PrintTo agree with them. Each test starts from
 * default records or lists, changes chosen fields, and compares the returned lines with literal
 * expectations, so the text format is fixed here too. One test runs visitDive with a visitor that
 * changes every field the logbook format keeps and records its name, which ties the diff's field
 * list and order to the file's. Lists and the record's samples and attachments report their count
 * first, then one line per index that both sides hold.
 */
#include "logbook/divecompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logbook/divelist.h"
#include "logbook/logbookfields.h"

namespace {

using logbook::DiveRecord;
using Lines = std::vector<std::string>;

// A label for SCOPED_TRACE, a change applied to a default record, and the diff lines expected
// against an untouched default.
struct FieldCase {
    const char* what;
    std::function<void(DiveRecord&)> change;
    Lines expected;
};

TEST(DiveCompare, NamesEachChangedFieldWithBothValues) {
    // The expected strings show the formats: text is quoted with quote marks and backslashes
    // escaped and control bytes as \x0a, and a one-step change of 0.1 prints as
    // 0.10000000000000002. Characters go in single quotes, and the defaults are altitude -1 and
    // reservedChar ' '.
    const std::vector<FieldCase> cases = {
        {"text",
         [](DiveRecord& d) { d.site = "Blue \"Hole\"\n"; },
         {"site: \"\" -> \"Blue \\\"Hole\\\"\\x0a\""}},
        {"utf-8 text", [](DiveRecord& d) { d.area = "Žabí"; }, {"area: \"\" -> \"Žabí\""}},
        {"double", [](DiveRecord& d) { d.maxDepth = 12.1; }, {"maxDepth: 0 -> 12.1"}},
        {"tiny double step",
         [](DiveRecord& d) { d.consumption = std::nextafter(0.1, 1.0); },
         {"consumption: 0 -> 0.10000000000000002"}},
        {"flag", [](DiveRecord& d) { d.deleted = true; }, {"deleted: false -> true"}},
        {"unsigned", [](DiveRecord& d) { d.startTime = 4'000'000'000u; }, {"startTime: 0 -> 4000000000"}},
        {"signed", [](DiveRecord& d) { d.altitude = -7; }, {"altitude: -1 -> -7"}},
        {"character", [](DiveRecord& d) { d.reservedChar = 'x'; }, {"reservedChar: ' ' -> 'x'"}},
        {"byte arrays",
         [](DiveRecord& d) {
             // Each array element is its own field, named with its index.
             d.logBytes[2] = 9;
             d.profileHead[24] = 255;
         },
         {"logBytes[2]: 0 -> 9", "profileHead[24]: 0 -> 255"}},
        {"fields read only from newer files",
         [](DiveRecord& d) {
             // The lines come back mailedTime first although it is set second, so the diff follows
             // its own field order, not the order of assignment.
             d.lastAttachmentId = 3;
             d.mailedTime = 1;
         },
         {"mailedTime: 0 -> 1", "lastAttachmentId: 0 -> 3"}},
        {"two fields, in file order",
         [](DiveRecord& d) {
             d.comment = "c";
             d.source = 2;
         },
         {"source: 0 -> 2", "comment: \"\" -> \"c\""}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        DiveRecord changed;
        c.change(changed);
        EXPECT_EQ(logbook::diffDiveRecords(DiveRecord{}, changed), c.expected);
        // Every kind of field must also make operator== false, so equality and the diff agree.
        EXPECT_FALSE(changed == DiveRecord{});
    }
}

TEST(DiveCompare, SamplesAndAttachmentsCompareByIndexAfterTheirCounts) {
    DiveRecord a;
    a.samples.resize(3);
    a.attachments.push_back({1, "/photos/a.jpg"});
    DiveRecord b = a;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.samples[1] == b.samples[1]);

    b.samples[1].depth = 4.5;
    b.samples[2].note = "turn";
    b.samples.emplace_back();
    b.attachments[0].id = 2;
    b.attachments.push_back({3, "b.jpg"});
    // b holds four samples and two attachments, but only indices present in both are compared, so
    // the new sample and "b.jpg" appear only through the count lines.
    EXPECT_EQ(logbook::diffDiveRecords(a, b),
              (Lines{"samples: 3 -> 4", "samples[1].depth: 0 -> 4.5", "samples[2].note: \"\" -> \"turn\"",
                     "attachments: 1 -> 2", "attachments[0].id: 1 -> 2"}));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.attachments[0] == b.attachments[0]);
}

TEST(DiveCompare, ARecordEqualsItselfEvenWithNotANumber) {
    DiveRecord d;
    d.airTemperature = std::numeric_limits<double>::quiet_NaN();
    d.samples.resize(2);
    d.samples[1].depth = std::numeric_limits<double>::quiet_NaN();
    const DiveRecord copy = d;
    // A NaN in the same field counts as equal here, although NaN == NaN is false for plain
    // doubles.
    EXPECT_TRUE(d == copy);
    EXPECT_TRUE(logbook::diffDiveRecords(d, copy).empty());

    DiveRecord other = d;
    other.airTemperature = 20.0;
    // NaN prints as "nan".
    EXPECT_EQ(logbook::diffDiveRecords(d, other), Lines{"airTemperature: nan -> 20"});
}

// Changes every field the file keeps, whatever its kind, and notes its name.
struct ChangeEveryField {
    // Names in visiting order, compared against the order of the diff's lines.
    Lines names;
    void note(const char* name) { names.push_back(name); }
    void i32(const char* name, std::int32_t& v) {
        note(name);
        // Each change moves the value off its default, so every visited field must produce a diff
        // line.
        v += 11;
    }
    void u32(const char* name, std::uint32_t& v) {
        note(name);
        v += 11;
    }
    void f64(const char* name, double& v) {
        note(name);
        v += 0.5;
    }
    void flag(const char* name, bool& v) {
        note(name);
        v = !v;
    }
    void character(const char* name, char& v) {
        note(name);
        v = 'q';
    }
    void text(const char* name, std::string& v) {
        note(name);
        v += "x";
    }
    // One name per element, matching the diff's separate lines for each array index.
    void bytes(const char* name, std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            names.push_back(std::string(name) + '[' + std::to_string(i) + ']');
            data[i] = 1;
        }
    }
    // The default record has no samples, so adding one gives only "samples: 0 -> 1" and no
    // per-index lines.
    void samplesFlag(DiveRecord& d) {
        note("samples");
        d.samples.emplace_back();
    }
    void attachmentsFlag(DiveRecord& d) {
        note("attachments");
        d.attachments.emplace_back();
    }
};

TEST(DiveCompare, EveryFieldTheFileKeepsIsCompared) {
    DiveRecord changed;
    ChangeEveryField visitor;
    // Visits the fields that logbookFormat keeps and changes each one in place.
    visitDive(visitor, changed, logbook::logbookFormat);

    Lines names;
    for (const std::string& line : logbook::diffDiveRecords(DiveRecord{}, changed)) {
        // Keeps the text before the first colon, which is the field name.
        names.push_back(line.substr(0, line.find(':')));
    }
    // A field the file keeps but the diff skips, or names in another order, fails here.
    EXPECT_EQ(names, visitor.names);
}

TEST(DiveCompare, ListsCompareTheirCountThenEachDiveBothHold) {
    std::vector<DiveRecord> a(2);
    std::vector<DiveRecord> b(3);
    b[1].buddies = "Eva";
    // b[2] exists only in b, so it shows only in the count line.
    EXPECT_EQ(logbook::diffDiveLists(a, b), (Lines{"dives: 2 -> 3", "[1].buddies: \"\" -> \"Eva\""}));

    logbook::DiveList listA;
    logbook::DiveList listB;
    // The two lists hold copies of the same dives, and only the dive starting at 5000 gets a
    // different weather value.
    for (std::uint32_t start : {100u, 5000u}) {
        auto d = std::make_unique<DiveRecord>();
        d->startTime = start;
        auto e = std::make_unique<DiveRecord>(*d);
        e->weather = start == 5000u ? 2 : 0;
        ASSERT_EQ(listA.insert(d), logbook::DiveList::Inserted);
        ASSERT_EQ(listB.insert(e), logbook::DiveList::Inserted);
    }
    // The 5000 dive is at index 1 because the list orders its dives by start.
    EXPECT_EQ(logbook::diffDiveLists(listA, listB), Lines{"[1].weather: 0 -> 2"});
    EXPECT_TRUE(logbook::diffDiveLists(listA, listA).empty());
}

TEST(DiveCompare, PrintsTheFieldsThatDifferFromANewRecord) {
    DiveRecord d;
    d.site = "Reef";
    d.samples.resize(40);
    std::ostringstream out;
    logbook::PrintTo(d, &out);
    // Only fields that differ from a new record are printed, and samples print as their count.
    EXPECT_EQ(out.str(), "{site=\"Reef\", samples=40}");
    // gtest's PrintToString uses the logbook PrintTo, and a default record prints as empty braces.
    EXPECT_EQ(testing::PrintToString(DiveRecord{}), "{}");
}

}  // namespace
