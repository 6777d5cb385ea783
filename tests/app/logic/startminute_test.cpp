// One minute for one dive: a dive that starts 10 seconds before a full minute shows the next minute
// in the dive tree, the mailed report, the DataTrak file written and the import list of that file
// read back (and the same holds a minute later, 29 seconds after the full minute, for the minute
// itself).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/logic/divetreetext.h"
#include "common/nametables.h"
#include "common/numberformat.h"
#include "exchange/logic/datatrak.h"
#include "exchange/logic/importreport.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"
#include "settings/logic/mailreport.h"
#include "testsupport/divebuilder.h"

namespace {

class StartMinute : public testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

    std::string saved_;
};

// 14 December 2026, 05:44:50 and 11:21:29 UTC.
constexpr std::uint32_t earlyStart = 1797227090;
constexpr std::uint32_t lateStart = 1797247289;

std::string mailedBody(logbook::DiveRecord& dive) {
    settings::ReportSettings report;
    report.smtpServer = "smtp.example.org";
    report.smtpEmail = "diver@example.org";
    report.smtpName = "Diver";
    report.targetAddress = "buddy@example.org";
    settings::MailReportServices services;
    services.text = [](std::string_view key) {
        return key == "MAINFORM_STR249" ? std::string("Date of the dive: %d %s %d at %02d:%02d\n")
                                        : std::string();
    };
    services.message = [](const char*, const char*, settings::MessageKind) { return false; };
    std::string body;
    services.compose = [&body](settings::MailDraft& draft) {
        body = draft.body;
        return false;  // the composer is cancelled: nothing is sent
    };
    EXPECT_EQ(settings::mailDiveReport(dive, report, 0, services), settings::MailReportResult::Cancelled);
    return body;
}

TEST_F(StartMinute, TheTreeTheMailAndDataTrakShowOneMinute) {
    const common::NameTables names;
    const struct {
        std::uint32_t start;
        const char* minute;
        const char* listed;  // the import list pads the hour with a blank
        std::uint32_t minuteOfDay;
    } cases[] = {{earlyStart, "05:45", " 5:45", 5 * 60 + 45}, {lateStart, "11:21", "11:21", 11 * 60 + 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minute);
        logbook::DiveRecord dive =
            testsupport::DiveBuilder().startingAt(c.start).lasting(1800).place("Krk", "Plic");

        divetree::Placement placed;
        ASSERT_TRUE(divetree::placeDive(dive, 0, names, placed));
        EXPECT_NE(placed.itemText.find(c.minute), std::string::npos) << placed.itemText;

        const std::string body = mailedBody(dive);
        EXPECT_NE(body.find(std::string("at ") + c.minute), std::string::npos) << body;

        std::uint32_t day = 0;
        std::uint32_t minuteOfDay = 0;
        ASSERT_TRUE(exchange::dataTrakDayAndMinute(dive.startTime, day, minuteOfDay));
        EXPECT_EQ(minuteOfDay, c.minuteOfDay);

        // The file written and read back: the dive it gives starts at the minute shown, and the
        // list of dives not taken names that minute.
        const std::vector<std::uint8_t> file = exchange::exportDataTrak({&dive}, 4711);
        logbook::DiveList dives;
        std::int32_t serial = 4711;
        exchange::DataTrakImportOutcome outcome;
        ASSERT_EQ(exchange::importDataTrak(file, dives, serial, 200, {}, outcome),
                  exchange::DataTrakImportResult::Imported);
        ASSERT_EQ(dives.size(), 1u);
        std::tm read{};
        ASSERT_TRUE(common::StartMinute(dives.at(0).startTime, read));
        EXPECT_EQ(read.tm_hour * 60 + read.tm_min, static_cast<int>(c.minuteOfDay));
        const std::string listed = exchange::rejectDateText(dives.at(0).startTime, names);
        EXPECT_NE(listed.find(c.listed), std::string::npos) << listed;
    }
}

}  // namespace
