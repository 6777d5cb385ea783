// lgbdump --plan TABLEFILE PLANFILE [--save OUT]
//
// Opens the plan file through the program's reader, recalculates it against the table file as the
// planner does and prints point.<i>.time (s), point.<i>.depth (m) and point.<i>.kind=user|computed
// (point 0 is the head), legend.<i>.title with legend.<i>.0 to legend.<i>.4 (note, time, depth,
// pressure, speed), summary.<i>, violation=1|0 (the plan breaks the tables), fastAscent=1|0 (a
// drawn leg rises faster than the tables' ascent speed), repetitive=1|0 (it names an earlier dive)
// and gasOut=<s>|- (when the tank runs dry), in the texts of
// the program's language file (the keys themselves when none can be read). A refused file prints
// refused=<message key> and exits 3. --save writes the plan back through the writer.
#include <cstdio>
#include <string>

#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
#include "deco/logic/planfile.h"
#include "lgbdump.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

void put(const std::string& name, const std::string& value) {
    std::printf("%s=%s\n", name.c_str(), value.c_str());
}

int dumpPlan(const Args& args) {
    std::string tableFile;
    std::string planFile;
    std::string saveFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--plan" && i + 2 < args.size() && tableFile.empty()) {
            tableFile = args[++i];
            planFile = args[++i];
        } else if (args[i] == "--save" && i + 1 < args.size() && saveFile.empty()) {
            saveFile = args[++i];
        } else {
            return usage();
        }
    }
    if (tableFile.empty()) return usage();

    deco::DecoTables tables;
    if (!loadTableFile(tableFile, tables)) return 1;
    const ProgramTexts texts;
    const auto text = [&texts](std::string_view key) { return texts(key); };
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    deco::PlanFileData data;
    switch (deco::readPlanFile(planFile, plan.settings(), data)) {
        case deco::PlanFileStatus::WrongControl:
            put("refused", "PLAN_TEXT032");
            return 3;
        case deco::PlanFileStatus::AxisTooLong:
            put("refused", "PLAN_TEXT033");
            return 3;
        case deco::PlanFileStatus::Unreadable:
            put("refused", "PLAN_TEXT066");
            return 3;
        case deco::PlanFileStatus::TooManyPoints:
            put("refused", "PLAN_TEXT065");
            return 3;
        case deco::PlanFileStatus::Ok:
            break;
    }
    deco::loadPlan(plan, data, tables);

    const auto& points = plan.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string p = "point." + std::to_string(i) + ".";
        put(p + "time", platform::formatInt(points[i].time));
        put(p + "depth", platform::formatDoubleShortest(points[i].depth));
        put(p + "kind", points[i].computed ? "computed" : "user");
    }
    const auto legend = plan.LegendRows(text);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const std::string l = "legend." + std::to_string(i) + ".";
        put(l + "title", legend[i].title);
        for (int c = 0; c < 5; ++c) put(l + std::to_string(c), legend[i].cells[c]);
    }
    const auto summary = plan.SummaryLines(text);
    for (std::size_t i = 0; i < summary.size(); ++i) put("summary." + std::to_string(i), summary[i]);
    put("violation", plan.violation() ? "1" : "0");
    put("fastAscent", plan.fastAscent() ? "1" : "0");
    put("repetitive", plan.evaluation().repetitive ? "1" : "0");
    put("gasOut", plan.gasOutTime() < 0 ? std::string("-") : platform::formatInt(plan.gasOutTime()));

    if (!saveFile.empty() && !deco::writePlanFile(saveFile, plan, "")) {
        std::fprintf(stderr, "2 the plan file cannot be written\n");
        return 2;
    }
    return 0;
}

const VerbRegistration registration("--plan", "--plan TABLEFILE PLANFILE [--save OUT]", dumpPlan);

}  // namespace
}  // namespace lgbdump
