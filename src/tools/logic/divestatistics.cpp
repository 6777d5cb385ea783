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

const std::array<SummaryRow, 4> summaryRows{{
    {"STATWIN_TEXT006", [](const DiveStatistics& s) { return counterText(s.countedDives, s.countedDives); }},
    {"STATWIN_TEXT007",
     [](const DiveStatistics& s) { return counterText(s.repetitiveDives, s.countedDives); }},
    {"STATWIN_TEXT024",
     [](const DiveStatistics& s) { return timeText(static_cast<std::uint32_t>(s.totalDiveTime)); }},
    {"STATWIN_TEXT025", [](const DiveStatistics& s) { return timeText(averageDiveTime(s)); }},
}};

std::int32_t rowCount(const DiveStatistics& stats, const StatisticsRow& row) {
    const auto i = static_cast<std::size_t>(row.index);
    switch (row.group) {
        case CounterGroup::DepthBand: {
            const std::array<std::int32_t, 6> bands{stats.depthBelow10, stats.depth10To20, stats.depth20To30,
                                                    stats.depth30To40,  stats.depth40To50, stats.depthFrom50};
            return bands.at(i);
        }
        case CounterGroup::DiveType:
            return stats.typeCounts.at(i);
        case CounterGroup::Activity:
            return stats.activityCounts.at(i);
        case CounterGroup::Alarm:
            return stats.alarmCounts.at(i);
    }
    return 0;
}

void applyStatisticsNames(const common::Texts& texts, std::array<std::string, 10>& diveTypes,
                          std::array<std::string, 13>& activities, std::array<std::string, 6>& alarms) {
    for (const StatisticsRow& row : statisticsRows) {
        const auto i = static_cast<std::size_t>(row.index);
        if (row.group == CounterGroup::DiveType) diveTypes.at(i) = texts.GetLangText(row.paperKey);
        if (row.group == CounterGroup::Activity) activities.at(i) = texts.GetLangText(row.paperKey);
        if (row.group == CounterGroup::Alarm) alarms.at(i) = texts.GetLangText(row.paperKey);
    }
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
    for (std::size_t i = 0; i < summaryPaperKeys.size(); ++i)
        grid.PrintText(3, 6 + static_cast<int>(i),
                       common::formatText(texts.GetLangText(summaryPaperKeys[i]), summaryRows[i].text(s),
                                          summaryRows[i + 2].text(s)));

    static const std::array<std::string, 13> noActivities{};
    static const std::array<std::string, 10> noTypes{};
    static const std::array<std::string, 6> noAlarms{};
    const auto& activities = page.names.activities ? *page.names.activities : noActivities;
    const auto& types = page.names.diveTypes ? *page.names.diveTypes : noTypes;
    const auto& alarms = page.names.alarms ? *page.names.alarms : noAlarms;

    // A depth band's text is a format of its count; the other rows set the name beside it.
    const auto rowText = [&](const StatisticsRow& row) {
        const std::string count = counterText(rowCount(s, row), n);
        const auto i = static_cast<std::size_t>(row.index);
        switch (row.group) {
            case CounterGroup::DepthBand:
                return common::formatText(texts.GetLangText(row.paperKey), count);
            case CounterGroup::DiveType:
                return common::formatText("%s %s", types.at(i), count);
            case CounterGroup::Activity:
                return common::formatText("%s %s", activities.at(i), count);
            case CounterGroup::Alarm:
                return common::formatText("%s %s", alarms.at(i), count);
        }
        return std::string();
    };
    for (const StatisticsGroupHead& group : statisticsGroupHeads) {
        int line = group.paperLine;
        grid.PrintText(group.paperColumn, line, texts.GetLangText(group.headKey));
        for (const StatisticsRow& row : statisticsRows)
            if (row.group == group.group) grid.PrintText(group.paperColumn, ++line, rowText(row));
    }
    return common::PrintOutcome::Printed;
}

}  // namespace tools
