/*
 * Tests the text and icon side of the dive tree. placeDive takes a dive and a view type and yields
 * the group and item texts along with whether groups and items are sorted, appended or placed
 * first. groupLabel appends a counted form to a group text. diveImages picks an image and a state
 * from a dive's data. Times are formatted in UTC, which SetUp fixes, and month names come from
 * NameTables.
 */
#include "app/logic/divetreetext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "common/checkedformat.h"
#include "common/nametables.h"
#include "logbook/diverecord.h"

namespace {

class DiveTreeText : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    common::NameTables names;
};

// Builds a record by value with only the start, area and site set.
logbook::DiveRecord dive(std::uint32_t start, const char* area = "", const char* site = "") {
    logbook::DiveRecord d;
    d.startTime = start;
    d.area = area;
    d.site = site;
    return d;
}

constexpr std::uint32_t march5th2001 = 983783260;  // 5 March 2001 09:07:40 UTC

TEST_F(DiveTreeText, EveryViewTypeGroupsAndLabelsItsWay) {
    struct Case {
        int viewType;
        const char* group;
        const char* item;
        divetree::Order groupOrder;
        divetree::Order itemOrder;
    };
    using divetree::Order;
    // View type 7 is placed just as view 0 is.
    const Case cases[] = {
        {0, "2001", "05. března 09:08 - Istrie", Order::Appended, Order::Appended},
        {7, "2001", "05. března 09:08 - Istrie", Order::Appended, Order::Appended},
        {1, "2001", "Istrie - 05. března 09:08", Order::Appended, Order::Sorted},
        {2, "Istrie", "2001  05. března 09:08 - Vrak Baron", Order::Sorted, Order::Appended},
        {3, "Istrie", "Vrak Baron - 2001  05. března 09:08", Order::Sorted, Order::Sorted},
        {4, "2001", "05. března 09:08 - Vrak Baron", Order::Appended, Order::Appended},
    };
    for (const Case& c : cases) {
        divetree::Placement p;
        ASSERT_TRUE(divetree::placeDive(dive(march5th2001, "Istrie", "Vrak Baron"), c.viewType, names, p));
        EXPECT_EQ(p.groupText, c.group) << c.viewType;
        EXPECT_EQ(p.itemText, c.item) << c.viewType;
        EXPECT_EQ(p.groupOrder, c.groupOrder) << c.viewType;
        EXPECT_EQ(p.itemOrder, c.itemOrder) << c.viewType;
    }
}

// The texts are put together without the formatter; over starts from 1970 to 2099 (every day,
// hour and minute, one and two digits; seconds under 30, so the minute is the start's own) each
// is what its format gives.
TEST_F(DiveTreeText, TextsAreWhatTheirFormatsGive) {
    // Minutes advance by 15000 plus a growing step. Over 4000 steps this comes to about 68 million
    // minutes, close to 129 years.
    std::uint32_t minute = 0;
    for (int i = 0; i < 4000; ++i, minute += 15000u + static_cast<std::uint32_t>(i)) {
        const std::uint32_t start = minute * 60u + static_cast<std::uint32_t>(i % 30);
        // The area "Krk %d" holds a format sign, so the expected text, which passes it through %s,
        // checks that placement does not treat it as a format.
        logbook::DiveRecord d = dive(start, i % 3 ? "Krk %d" : "", i % 2 ? "Žirje" : "");
        d.isNew = i % 5 == 0;
        const std::time_t at = start;
        std::tm t{};
        ASSERT_TRUE(gmtime_r(&at, &t));
        const int year = t.tm_year + 1900;
        const std::string& month = names.MonthNames[static_cast<std::size_t>(t.tm_mon)];
        const std::string area = d.area.empty() ? "?" : d.area;
        const std::string site = d.site.empty() ? "?" : d.site;
        // The expected item text for each of view types 0 to 4, indexed by view type.
        const std::string items[] = {
            common::formatText("%02d. %s %02d:%02d - %s", t.tm_mday, month, t.tm_hour, t.tm_min, area),
            common::formatText("%s - %02d. %s %02d:%02d", area, t.tm_mday, month, t.tm_hour, t.tm_min),
            common::formatText("%04d  %02d. %s %02d:%02d - %s", year, t.tm_mday, month, t.tm_hour, t.tm_min,
                               site),
            common::formatText("%s - %04d  %02d. %s %02d:%02d", site, year, t.tm_mday, month, t.tm_hour,
                               t.tm_min),
            common::formatText("%02d. %s %02d:%02d - %s", t.tm_mday, month, t.tm_hour, t.tm_min, site),
        };
        const std::string newItem =
            common::formatText("%04d %02d. %s %02d:%02d", year, t.tm_mday, month, t.tm_hour, t.tm_min);
        for (int viewType = 0; viewType <= 4; ++viewType) {
            divetree::Placement p;
            ASSERT_TRUE(divetree::placeDive(d, viewType, names, p));
            EXPECT_EQ(p.itemText, d.isNew ? newItem : items[viewType]) << start << " view " << viewType;
            // Of the view types checked, only 2 and 3 group by area, and the rest group by year.
            const bool byArea = viewType == 2 || viewType == 3;
            if (!d.isNew) {
                EXPECT_EQ(p.groupText, byArea ? area : common::formatText("%d", year)) << start;
            }
        }
    }
}

TEST_F(DiveTreeText, EmptyNamesShowAsQuestionMarksAndMinutesNeverCrossMidnight) {
    divetree::Placement p;
    ASSERT_TRUE(divetree::placeDive(dive(march5th2001), 0, names, p));
    EXPECT_EQ(p.itemText, "05. března 09:08 - ?");
    // 09:07:40 shows as 09:08, rounded up, while 23:59:40 shows as 23:59, so a dive's text never
    // moves to the next day.
    ASSERT_TRUE(divetree::placeDive(dive(983750380), 0, names, p));  // 4 March 2001 23:59:40
    EXPECT_EQ(p.itemText, "04. března 23:59 - ?");
}

TEST_F(DiveTreeText, NewDivesGoFirstUnderTheirOwnGroup) {
    logbook::DiveRecord d = dive(march5th2001, "Istrie");
    d.isNew = true;
    divetree::Placement p;
    // Even in a view that groups by area, a new dive goes to the fixed new-dives group, and its
    // item text gives the year and date separated by a single space.
    ASSERT_TRUE(divetree::placeDive(d, 2, names, p));
    EXPECT_EQ(p.groupText, " Nové ponory");
    EXPECT_EQ(p.groupOrder, divetree::Order::First);
    EXPECT_EQ(p.itemText, "2001 05. března 09:08");
}

TEST_F(DiveTreeText, GroupLabelsCountInThreeForms) {
    // The first form is taken for 1, the second for 4, and the third for 5 and for 0.
    const std::array<std::string, 3> forms{"- (%ld ponor)", "- (%ld ponory)", "- (%ld ponorů)"};
    EXPECT_EQ(divetree::groupLabel("2001", 1, forms), "2001 - (1 ponor)");
    EXPECT_EQ(divetree::groupLabel("2001", 4, forms), "2001 - (4 ponory)");
    EXPECT_EQ(divetree::groupLabel("2001", 5, forms), "2001 - (5 ponorů)");
    EXPECT_EQ(divetree::groupLabel("2001", 0, forms), "2001 - (0 ponorů)");
    // These forms do not fit the count argument, so the first one is used with its format signs
    // left unreplaced.
    const std::array<std::string, 3> broken{"- (%s)", "- (%ld)", "- (%ld)"};
    EXPECT_EQ(divetree::groupLabel("A", 1, broken), "A - (%s)")
        << "a text that does not fit is shown as it is";
}

TEST_F(DiveTreeText, IconsTellProfileMailFilesAndAlarms) {
    logbook::DiveRecord d;
    // An empty record gives image 2 and state 1.
    EXPECT_EQ(divetree::diveImages(d).image, 2);
    EXPECT_EQ(divetree::diveImages(d).state, 1);
    // With one sample, a mail time, an attachment and alarm bit 0x20 set, the image becomes 4 and
    // the state 6. With alarm 0x08 and no attachment, the state is 3.
    d.samples.resize(1);
    d.mailedTime = 1;
    d.attachments.push_back({1, "/x.jpg"});
    d.alarms = 0x20;
    EXPECT_EQ(divetree::diveImages(d).image, 4);
    EXPECT_EQ(divetree::diveImages(d).state, 6);
    d.alarms = 0x08;
    d.attachments.clear();
    EXPECT_EQ(divetree::diveImages(d).state, 3);
}

}  // namespace
