// Filtering 10,000 dives through the display filter's test (target: under 20 ms for all of
// them): with no criterion, with every criterion on and texts searched to their end (no early
// failure saves work), and with a typical year-and-site search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "logbook/divefilter.h"
#include "logbook/diverecord.h"
#include "tools/logic/divefiltertest.h"

namespace {

constexpr int diveCount = 10000;

std::vector<logbook::DiveRecord> logbookOfDives() {
    std::vector<logbook::DiveRecord> dives(diveCount);
    for (int i = 0; i < diveCount; ++i) {
        logbook::DiveRecord& d = dives[static_cast<std::size_t>(i)];
        d.startTime = 946684800u + static_cast<std::uint32_t>(i) * 43200u;  // two a day from 2000 on
        d.maxDepth = 5.0 + i % 40;
        d.diveLength = 1200 + (i % 50) * 60;
        d.visibilitySurface = i % 7 == 0 ? -1.0 : 5.0 + i % 20;
        d.visibilityBottom = 3.0 + i % 15;
        d.altitudeClass = 1 + i % 4;
        d.surfaceInterval = i % 3 == 0 ? 0 : 3600;
        d.diveType = 0x54;
        d.activities = 1u << (i % 13);
        d.alarms = i % 5 == 0 ? 1u : 0u;
        d.site = "Coral garden north of the old harbour wall, site " + std::to_string(i);
        d.buddies = "Jana Novakova, Petr Svoboda, Karel Dvorak";
        d.otherActivity = "underwater photography course, part " + std::to_string(i % 9);
        d.comment = std::string(400, 'x') + " and at the end a large grouper";
    }
    return dives;
}

void filterAll(benchmark::State& state, const logbook::DiveFilter& filter) {
    const std::vector<logbook::DiveRecord> dives = logbookOfDives();
    int passed = 0;
    for (auto _ : state) {
        passed = 0;
        for (const logbook::DiveRecord& d : dives) passed += tools::DiveMatchesFilter(&d, &filter) ? 1 : 0;
        benchmark::DoNotOptimize(passed);
    }
    state.counters["passed"] = passed;
}

void BM_Filter10000DivesNoCriterion(benchmark::State& state) {
    filterAll(state, logbook::DiveFilter{});
}

logbook::DiveFilter everyCriterion() {
    logbook::DiveFilter f;
    f.byYear = f.byMonth = f.byTime = f.bySite = f.byAltitude = true;
    f.byDepth = f.bySurfaceVisibility = f.byBottomVisibility = f.byLength = f.byType = true;
    f.byActivity = f.byBuddies = f.byComment = f.byAlarm = true;
    f.yearLess = false;
    f.yearGreater = true;
    f.year = 1990;
    f.monthLess = false;
    f.monthGreater = true;
    f.month = 0;
    f.timeTo = false;
    f.timeFrom = true;
    f.depthAtMost = false;
    f.depthAtLeast = true;
    f.lengthAtMost = false;
    f.lengthAtLeast = true;
    f.surfaceVisibilityAtLeast = false;
    f.surfaceVisibilityAtMost = true;
    f.surfaceVisibility = 100.0;
    f.bottomVisibilityAtLeast = false;
    f.bottomVisibilityAtMost = true;
    f.bottomVisibility = 100.0;
    f.altitudeClass = 1;
    f.activityMask = 0x1FFF;
    f.alarmMask = 0x39;
    return f;
}

// Every criterion passes for almost every dive, and the texts are found near their ends, so each
// dive costs the whole test.
void BM_Filter10000DivesEveryCriterionFullSearch(benchmark::State& state) {
    logbook::DiveFilter f = everyCriterion();
    f.byAltitude = false;
    f.byAlarm = false;
    f.siteText = "SITE";
    f.otherActivityText = "PART";
    f.buddiesText = "dvorak";
    f.commentText = "GROUPER";
    filterAll(state, f);
}

// A year and a site: what a diver looking for last year's dives at one place sets.
void BM_Filter10000DivesYearAndSite(benchmark::State& state) {
    logbook::DiveFilter f;
    f.byYear = true;
    f.yearEq = true;
    f.year = 2010;
    f.bySite = true;
    f.siteText = "harbour";
    filterAll(state, f);
}

}  // namespace

BENCHMARK(BM_Filter10000DivesNoCriterion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter10000DivesEveryCriterionFullSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter10000DivesYearAndSite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
