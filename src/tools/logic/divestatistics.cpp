#include "tools/logic/divestatistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/checkedformat.h"
#include "common/texts.h"
#include "logbook/repetitivedives.h"

namespace tools {

namespace {

// The six depth bands, metres; a depth that is not a number fails every comparison and lands in
// the first band.
std::int32_t* depthBand(DiveStatistics& stats, double depth) {
    if (depth >= 50.0) return &stats.depthFrom50;
    if (depth >= 40.0) return &stats.depth40To50;
    if (depth >= 30.0) return &stats.depth30To40;
    if (depth >= 20.0) return &stats.depth20To30;
    if (depth >= 10.0) return &stats.depth10To20;
    return &stats.depthBelow10;
}

template <std::size_t N>
void countBits(std::array<std::int32_t, N>& counts, std::uint32_t bits) {
    for (std::size_t i = 0; i < N; ++i) {
        if (bits & (1u << i)) ++counts[i];
    }
}

}  // namespace

DiveStatistics countDives(const std::vector<const logbook::DiveRecord*>& shown,
                          const logbook::DiveList& dives) {
    DiveStatistics stats;
    // Repetitive by the logbook's one rule, which looks at every dive of the list, shown or not.
    const std::vector<bool> flags = logbook::repetitiveDives(dives);
    std::unordered_set<const logbook::DiveRecord*> repetitive;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) repetitive.insert(&dives.at(i));
    for (const logbook::DiveRecord* dive : shown) {
        if (!dive) continue;
        if (dive->isNew) {
            ++stats.newDivesLeftOut;
            continue;
        }
        ++stats.countedDives;
        // A 32-bit sum that wraps as the window reads it (unsigned), never an overflow trap.
        stats.totalDiveTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.totalDiveTime) +
                                                        static_cast<std::uint32_t>(dive->diveLength));
        if (repetitive.count(dive) > 0) ++stats.repetitiveDives;
        ++*depthBand(stats, dive->maxDepth);
        countBits(stats.typeCounts, dive->diveType);
        countBits(stats.activityCounts, dive->activities);
        countBits(stats.alarmCounts, dive->alarms);
    }
    return stats;
}

std::vector<std::pair<std::string, std::int32_t>> statisticsFields(const DiveStatistics& s) {
    std::vector<std::pair<std::string, std::int32_t>> fields = {
        {"countedDives", s.countedDives},   {"repetitiveDives", s.repetitiveDives},
        {"totalDiveTime", s.totalDiveTime}, {"depthBelow10", s.depthBelow10},
        {"depth10To20", s.depth10To20},     {"depth20To30", s.depth20To30},
        {"depth30To40", s.depth30To40},     {"depth40To50", s.depth40To50},
        {"depthFrom50", s.depthFrom50},
    };
    auto add = [&fields](const char* name, const auto& counts) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            fields.emplace_back(std::string(name) + "." + std::to_string(i), counts[i]);
        }
    };
    add("typeCounts", s.typeCounts);
    add("activityCounts", s.activityCounts);
    add("alarmCounts", s.alarmCounts);
    return fields;
}

std::uint32_t percentOf(std::int32_t x, std::int32_t countedDives) {
    if (countedDives == 0) return 0;
    return static_cast<std::uint32_t>(x) * 100u / static_cast<std::uint32_t>(countedDives);
}

std::string counterText(std::int32_t x, std::int32_t countedDives) {
    return common::formatText("%#6ld  (%#3ld%%)", static_cast<long>(x),
                              static_cast<long>(percentOf(x, countedDives)));
}

std::string timeText(std::uint32_t seconds) {
    return common::formatText("%#3ld:%#02ld", static_cast<long>(seconds / 3600),
                              static_cast<long>(seconds % 3600 / 60));
}

std::uint32_t averageDiveTime(const DiveStatistics& stats) {
    if (stats.countedDives == 0) return 0;
    return static_cast<std::uint32_t>(stats.totalDiveTime) / static_cast<std::uint32_t>(stats.countedDives);
}

// The captions skip STATWIN_TEXT035.
const std::array<const char*, 13> activityCaptionKeys = {
    "STATWIN_TEXT027", "STATWIN_TEXT028", "STATWIN_TEXT029", "STATWIN_TEXT030", "STATWIN_TEXT031",
    "STATWIN_TEXT032", "STATWIN_TEXT033", "STATWIN_TEXT034", "STATWIN_TEXT036", "STATWIN_TEXT037",
    "STATWIN_TEXT038", "STATWIN_TEXT039", "STATWIN_TEXT040"};
const std::array<const char*, 13> activityNameKeys = {
    "STATWIN_STR045", "STATWIN_STR046", "STATWIN_STR047", "STATWIN_STR048", "STATWIN_STR049",
    "STATWIN_STR050", "STATWIN_STR051", "STATWIN_STR052", "STATWIN_STR053", "STATWIN_STR054",
    "STATWIN_STR055", "STATWIN_STR056", "STATWIN_STR057"};

namespace {

// "STATWIN_STR058" ... "STATWIN_STR069": dive types 2..9, alarms 0, 3, 4, 5.
constexpr const char* diveTypeKeys[8] = {"STATWIN_STR058", "STATWIN_STR059", "STATWIN_STR060",
                                         "STATWIN_STR061", "STATWIN_STR062", "STATWIN_STR063",
                                         "STATWIN_STR064", "STATWIN_STR065"};
constexpr const char* depthBandKeys[6] = {"STATWIN_STR039", "STATWIN_STR040", "STATWIN_STR041",
                                          "STATWIN_STR042", "STATWIN_STR043", "STATWIN_STR044"};

}  // namespace

void applyStatisticsNames(const common::Texts& texts, std::array<std::string, 10>& diveTypes,
                          std::array<std::string, 13>& activities, std::array<std::string, 6>& alarms) {
    for (std::size_t i = 0; i < 13; ++i) activities[i] = texts.GetLangText(activityNameKeys[i]);
    for (std::size_t i = 0; i < 8; ++i) diveTypes[i + 2] = texts.GetLangText(diveTypeKeys[i]);
    alarms[0] = texts.GetLangText("STATWIN_STR066");
    alarms[3] = texts.GetLangText("STATWIN_STR067");
    alarms[4] = texts.GetLangText("STATWIN_STR068");
    alarms[5] = texts.GetLangText("STATWIN_STR069");
}

common::PrintOutcome printStatisticsPage(common::PageSink& sink, common::PrintGrid& grid,
                                         const StatisticsPage& page, const common::Texts& texts) {
    if (!page.stats) return common::PrintOutcome::NothingPrinted;
    if (!sink.beginPage() || !grid.canvas()) return common::PrintOutcome::Failed;
    const DiveStatistics& s = *page.stats;
    const std::int32_t n = s.countedDives;
    grid.canvas()->setPen(common::Pen{});
    grid.canvas()->setFont(page.textFont);
    grid.PrintPageFooter();

    grid.PrintLine(3, 3, 79, 3);
    grid.PrintLine(3, 30, 79, 30);
    grid.PrintLine(3, 3, 3, 30);
    grid.PrintLine(79, 3, 79, 30);
    grid.PrintLine(3, 6, 79, 6);
    grid.PrintLine(3, 9, 79, 9);
    grid.PrintLine(43, 9, 43, 30);
    grid.PrintLine(43, 24, 79, 24);
    grid.PrintLine(3, 18, 43, 18);

    const std::string yesNo = texts.GetLangText(page.filterActive ? "STATWIN_STR031" : "STATWIN_STR032");
    // The path keeps its end, where the file's name is, within the frame; fitted by the width its
    // letters take alone, so that a narrow font prints a long path whole.
    const std::string caption = texts.GetLangText("STATWIN_TEXT002") + " ";
    common::Canvas& canvas = *grid.canvas();
    const std::string head =
        caption + common::fitEnd(canvas, page.logbookPath,
                                 std::max(0, 76 * grid.GetCellWidth() - canvas.textExtent(caption).width));
    if (3 * grid.GetCellHeight() <= grid.pageHeight())
        canvas.drawText(3 * grid.GetCellWidth(), 3 * grid.GetCellHeight(), head);
    // The counts wrap onto the line below rather than lose a digit; the new dives left out of them
    // take that line of their own when the counts fit on one.
    std::string counts = common::formatText(texts.GetLangText("STATWIN_STR035"),
                                            static_cast<long>(page.diveCount), yesNo, static_cast<long>(n));
    if (s.newDivesLeftOut > 0) {
        counts += '\n';
        counts +=
            common::formatText(texts.GetLangText("STATWIN_TEXT754"), static_cast<long>(s.newDivesLeftOut));
    }
    grid.PrintWordWrap(3, 4, 79, 5, counts);
    grid.PrintText(3, 6,
                   common::formatText(texts.GetLangText("STATWIN_STR036"), counterText(n, n),
                                      timeText(static_cast<std::uint32_t>(s.totalDiveTime))));
    grid.PrintText(3, 7,
                   common::formatText(texts.GetLangText("STATWIN_STR037"), counterText(s.repetitiveDives, n),
                                      timeText(averageDiveTime(s))));

    grid.PrintText(3, 9, texts.GetLangText("STATWIN_TEXT008"));
    const std::int32_t bands[6] = {s.depthBelow10, s.depth10To20, s.depth20To30,
                                   s.depth30To40,  s.depth40To50, s.depthFrom50};
    for (int i = 0; i < 6; ++i) {
        grid.PrintText(3, 10 + i,
                       common::formatText(texts.GetLangText(depthBandKeys[i]), counterText(bands[i], n)));
    }

    static const std::array<std::string, 13> noActivities{};
    static const std::array<std::string, 10> noTypes{};
    static const std::array<std::string, 6> noAlarms{};
    const auto& activities = page.names.activities ? *page.names.activities : noActivities;
    const auto& types = page.names.diveTypes ? *page.names.diveTypes : noTypes;
    const auto& alarms = page.names.alarms ? *page.names.alarms : noAlarms;

    grid.PrintText(43, 9, texts.GetLangText("STATWIN_TEXT026"));
    for (int i = 0; i < 13; ++i) {
        grid.PrintText(43, 10 + i,
                       common::formatText("%s %s", activities[i], counterText(s.activityCounts[i], n)));
    }
    grid.PrintText(3, 20, texts.GetLangText("STATWIN_TEXT015"));
    for (int i = 2; i < 10; ++i) {
        grid.PrintText(3, 19 + i, common::formatText("%s %s", types[i], counterText(s.typeCounts[i], n)));
    }
    grid.PrintText(43, 24, texts.GetLangText("STATWIN_TEXT041"));
    const int alarmBits[4] = {0, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        const int bit = alarmBits[i];
        grid.PrintText(43, 25 + i,
                       common::formatText("%s %s", alarms[bit], counterText(s.alarmCounts[bit], n)));
    }
    return common::PrintOutcome::Printed;
}

}  // namespace tools
