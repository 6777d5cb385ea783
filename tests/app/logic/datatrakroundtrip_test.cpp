// Dives of a dive computer on the night the clocks go back, exported to a DataTrak file from each
// view of the dive tree and read back: into an empty logbook every dive comes back at the minute
// it was written at, in its order; into the logbook it came from nothing comes in and nothing
// moves; and a download of the computer afterwards offers none of them again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/divetreetext.h"
#include "common/nametables.h"
#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/aladinimagebuilder.h"
#include "exchange/logic/computermatch.h"
#include "exchange/logic/datatrak.h"
#include "testsupport/scopedtimezone.h"

namespace {

using TimeZone = testsupport::ScopedTimeZone;

// A night the clocks go back: change is the first moment of the repeated span's second pass, when
// the clocks read what they read shift seconds before (an hour, half an hour, two or three hours,
// across midnight, as each zone's rules give).
struct ClockChange {
    const char* zone;
    std::uint32_t change;
    std::uint32_t shift;
};
constexpr ClockChange clockChanges[] = {
    {"Europe/Prague", 1477789200, 3600},        // 03:00 CEST back to 02:00 CET, 30 October 2016
    {"America/New_York", 1478412000, 3600},     // 02:00 EDT back to 01:00 EST, 6 November 2016
    {"Australia/Lord_Howe", 1459609200, 1800},  // 02:00 +11 back to 01:30 +1030, 3 April 2016
    {"Pacific/Chatham", 1459605600, 3600},      // 03:45 +1345 back to 02:45 +1245, 3 April 2016
    {"Antarctica/Troll", 1477789200, 7200},     // 03:00 +02 back to 01:00 +00, 30 October 2016
    {"Asia/Magadan", 1414245600, 7200},         // 02:00 +12 back to 00:00 +10, 26 October 2014
    {"Antarctica/Casey", 1267714800, 10800},  // 02:00 +11 on the 5th back to 23:00 +08 on the 4th, March 2010
    {"Europe/Dublin", 1477789200, 3600},      // 02:00 IST back to 01:00 GMT, 30 October 2016
    {"Africa/Casablanca", 1557021600, 3600},  // 03:00 +01 back to 02:00 +00, 5 May 2019
};
// The second of its minute each dive of a case starts at.
constexpr std::uint32_t secondsOfTheMinute[] = {0, 29, 31, 59};

// One dive of the computer that night: its start from the clock change and its length.
struct NightDive {
    std::int64_t fromChange;
    std::uint8_t minutes;  // packed decimal
};

// In time order: before the repeated hour, in its first pass, in the last minute before the
// clocks go back, right after, late in the second pass, after it.
std::vector<NightDive> nightDives(const ClockChange& c, std::uint32_t second) {
    const auto shift = static_cast<std::int64_t>(c.shift);
    return {{-shift - 1200 + second, 0x05}, {-shift + 600 + second, 0x05}, {-60 + second, 0x01},
            {120 + second, 0x05},           {shift - 900 + second, 0x05},  {shift + 1200 + second, 0x05}};
}

constexpr std::uint32_t serial = 123456;

// The computer's memory holding the dives [from, to) of the night, received a day after them.
testsupport::AladinImageBuilder imageOf(const ClockChange& c, const std::vector<NightDive>& night,
                                        std::size_t from, std::size_t to) {
    testsupport::AladinImageBuilder image;
    image.setSerial(serial);
    const std::uint32_t received = c.change + c.shift + 86400;
    image.setStamp(received);
    for (std::size_t i = from; i < to; ++i) {
        testsupport::AladinEntry entry;
        entry.minutes = night[i].minutes;
        const auto start = static_cast<std::uint32_t>(c.change + night[i].fromChange);
        entry.clock = testsupport::clockBefore(received - start);
        (void)image.logDive(entry, testsupport::profileBytes(22, {64, 64, 64}));
    }
    image.seal();
    return image;
}

exchange::AladinImportResult download(const testsupport::AladinImageBuilder& image, logbook::DiveList& dives,
                                      logbook::LogbookComputer& computer,
                                      exchange::AladinImportOutcome& outcome) {
    exchange::AladinImportHooks hooks;
    hooks.askOtherComputer = [] { return exchange::MATCH_NEW_COMPUTER; };
    return exchange::importAladinImage(image.image(), 1, dives, computer, {}, hooks, outcome);
}

exchange::DataTrakImportResult importFile(const std::vector<std::uint8_t>& file, logbook::DiveList& dives,
                                          std::int32_t& computerSerial,
                                          exchange::DataTrakImportOutcome& outcome) {
    exchange::DataTrakImportHooks hooks;
    hooks.askOtherComputer = [] { return exchange::MATCH_NEW_COMPUTER; };
    return exchange::importDataTrak(file, dives, computerSerial, 200, hooks, outcome);
}

std::vector<std::uint32_t> startsOf(const logbook::DiveList& dives) {
    std::vector<std::uint32_t> starts;
    for (const auto& d : dives) starts.push_back(d->startTime);
    return starts;
}

std::vector<std::string> sitesOf(const logbook::DiveList& dives) {
    std::vector<std::string> sites;
    for (const auto& d : dives) sites.push_back(d->site);
    return sites;
}

// One logbook of the night: the dives [from, to) as the computer gave them, named so that every
// view of the tree shows them in another order.
struct NightLogbook {
    logbook::DiveList dives;
    logbook::LogbookComputer computer;
    testsupport::AladinImageBuilder image;
};

void downloadNight(const ClockChange& c, std::uint32_t second, std::size_t from, std::size_t to,
                   NightLogbook& book) {
    const std::vector<NightDive> night = nightDives(c, second);
    book.image = imageOf(c, night, from, to);
    exchange::AladinImportOutcome outcome;
    ASSERT_EQ(download(book.image, book.dives, book.computer, outcome),
              exchange::AladinImportResult::Converted);
    ASSERT_EQ(book.dives.size(), to - from);
    for (std::size_t i = 0; i < book.dives.size(); ++i) {
        logbook::DiveRecord& d = book.dives.at(i);
        ASSERT_EQ(d.startTime, static_cast<std::uint32_t>(c.change + night[from + i].fromChange));
        d.isNew = false;
        d.area = i % 2 == 0 ? "Zátoka" : "Lom";
        d.site = std::string(1, static_cast<char>('F' - from - i));
    }
}

// Every run of consecutive dives of the night, in every zone, at every second, from every view.
template <typename Check>
void forEveryNightAndView(const Check& check) {
    const common::NameTables names;
    for (const ClockChange& c : clockChanges) {
        const TimeZone zone(c.zone);
        for (const std::uint32_t second : secondsOfTheMinute) {
            const std::size_t count = nightDives(c, second).size();
            for (std::size_t from = 0; from < count; ++from) {
                for (std::size_t to = from + 1; to <= count; ++to) {
                    for (int view = 0; view <= 4; ++view) {
                        SCOPED_TRACE(std::string(c.zone) + " second " + std::to_string(second) + " dives " +
                                     std::to_string(from) + ".." + std::to_string(to - 1) + " view " +
                                     std::to_string(view));
                        NightLogbook book;
                        ASSERT_NO_FATAL_FAILURE(downloadNight(c, second, from, to, book));
                        const std::vector<const logbook::DiveRecord*> shown =
                            divetree::treeOrder(book.dives, view, names, nullptr);
                        ASSERT_EQ(shown.size(), book.dives.size());
                        check(book, exchange::exportDataTrak(shown, serial));
                        if (testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

// Into an empty logbook: each dive at the minute it was written at, the dives in their order.
// Only a dive the export named as starting in the repeated hour may come back at the other
// moment its minute names.
TEST(DataTrakRoundTrip, IntoAnEmptyLogbookEveryDiveComesBackAtItsMinuteAndInItsOrder) {
    forEveryNightAndView([](const NightLogbook& book, const std::vector<std::uint8_t>& file) {
        std::vector<const logbook::DiveRecord*> original;
        for (const auto& d : book.dives) original.push_back(d.get());
        const std::vector<exchange::DataTrakLosses> losses = exchange::dataTrakValuesLost(original);

        logbook::DiveList back;
        std::int32_t backSerial = 0;
        exchange::DataTrakImportOutcome outcome;
        ASSERT_EQ(importFile(file, back, backSerial, outcome), exchange::DataTrakImportResult::Imported);
        EXPECT_EQ(outcome.report.rejected, 0);
        ASSERT_EQ(back.size(), book.dives.size());
        EXPECT_EQ(sitesOf(back), sitesOf(book.dives)) << "no two dives swap";
        for (std::size_t i = 0; i < back.size(); ++i) {
            std::uint32_t written = 0;
            ASSERT_TRUE(exchange::dataTrakWrittenStart(book.dives.at(i).startTime, written));
            if (back.at(i).startTime == written) continue;
            std::uint32_t other = 0;
            EXPECT_TRUE(exchange::dataTrakOtherStartTime(written, other) && back.at(i).startTime == other)
                << "dive " << i << " came back at " << back.at(i).startTime << ", written at " << written;
            bool named = false;
            for (const exchange::DataTrakLosses& l : losses) {
                named = named || (l.position == i && (l.losses & exchange::LOSS_REPEATED_HOUR) != 0);
            }
            EXPECT_TRUE(named) << "dive " << i << " moved without the export saying it might";
        }
    });
}

// Into the logbook it came from: each record is a dive the logbook holds coming back, whatever
// second of its minute the dive starts at, and at whichever of its minute's two moments.
TEST(DataTrakRoundTrip, IntoTheLogbookItCameFromNothingComesInAndNothingMoves) {
    forEveryNightAndView([](NightLogbook& book, const std::vector<std::uint8_t>& file) {
        const std::vector<std::uint32_t> before = startsOf(book.dives);
        std::int32_t logbookSerial = book.computer.serial;
        exchange::DataTrakImportOutcome outcome;
        ASSERT_EQ(importFile(file, book.dives, logbookSerial, outcome),
                  exchange::DataTrakImportResult::Imported);
        EXPECT_EQ(outcome.report.accepted, 0);
        EXPECT_EQ(outcome.report.rejected, static_cast<int>(before.size()));
        EXPECT_EQ(startsOf(book.dives), before);
    });
}

// A download after the round trip: the computer's dives are those that came back, even where one
// came back at the other moment of its minute; none is offered again.
TEST(DataTrakRoundTrip, ADownloadAfterARoundTripOffersNoDiveAgain) {
    forEveryNightAndView([](const NightLogbook& book, const std::vector<std::uint8_t>& file) {
        logbook::DiveList back;
        logbook::LogbookComputer computer;
        exchange::DataTrakImportOutcome imported;
        ASSERT_EQ(importFile(file, back, computer.serial, imported),
                  exchange::DataTrakImportResult::Imported);
        ASSERT_EQ(back.size(), book.dives.size());
        const std::vector<std::uint32_t> before = startsOf(back);

        exchange::AladinImportOutcome outcome;
        ASSERT_EQ(download(book.image, back, computer, outcome), exchange::AladinImportResult::Converted);
        EXPECT_EQ(outcome.report.read, 0);
        EXPECT_EQ(startsOf(back), before);
    });
}

}  // namespace

namespace {

// The computer's dives of the night by their starts: the first `count` of them.
std::vector<std::uint32_t> nightStarts(const ClockChange& c, std::uint32_t second, std::size_t count) {
    std::vector<std::uint32_t> starts;
    for (const NightDive& d : nightDives(c, second)) {
        if (starts.size() < count) starts.push_back(static_cast<std::uint32_t>(c.change + d.fromChange));
    }
    return starts;
}

}  // namespace

// A file that lacks the night's later dives (lost from it, or written before they were
// downloaded): after it is imported, a download of the computer brings exactly those dives, in
// the repeated span and after it, and none of the file's again.
TEST(DataTrakRoundTrip, ADownloadAfterAnImportBringsTheDivesTheFileLacks) {
    for (const ClockChange& c : clockChanges) {
        const TimeZone zone(c.zone);
        for (const std::uint32_t second : secondsOfTheMinute) {
            SCOPED_TRACE(std::string(c.zone) + " second " + std::to_string(second));
            const std::size_t count = nightDives(c, second).size();
            constexpr std::size_t inTheFile = 3;  // up to the last minute before the clocks go back
            NightLogbook partial;
            ASSERT_NO_FATAL_FAILURE(downloadNight(c, second, 0, inTheFile, partial));
            std::vector<const logbook::DiveRecord*> shown;
            for (const auto& d : partial.dives) shown.push_back(d.get());
            NightLogbook full;
            ASSERT_NO_FATAL_FAILURE(downloadNight(c, second, 0, count, full));

            logbook::DiveList back;
            logbook::LogbookComputer computer;
            exchange::DataTrakImportOutcome imported;
            ASSERT_EQ(importFile(exchange::exportDataTrak(shown, serial), back, computer.serial, imported),
                      exchange::DataTrakImportResult::Imported);
            ASSERT_EQ(back.size(), inTheFile);

            exchange::AladinImportOutcome outcome;
            ASSERT_EQ(download(full.image, back, computer, outcome), exchange::AladinImportResult::Converted);
            EXPECT_EQ(outcome.report.read, static_cast<int>(count - inTheFile));
            EXPECT_EQ(outcome.report.rejected, 0);
            ASSERT_EQ(back.size(), count);
            const std::vector<std::uint32_t> starts = nightStarts(c, second, count);
            for (std::size_t i = inTheFile; i < count; ++i) EXPECT_EQ(back.at(i).startTime, starts[i]) << i;
        }
    }
}
