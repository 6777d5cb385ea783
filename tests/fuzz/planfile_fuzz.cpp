// The plan-file reader on arbitrary bytes, and the planner on what it read: no crash, no endless
// loop, no allocation without bound, and what it accepted is finite and within the planner's limits.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
#include "deco/logic/planfile.h"

namespace {

const char* const table =
    "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
    "*LINE 18  50 D 0 0\n*LINE 24  30 E 0 0\n*LINE 24  40 F 3 9\n*ENDSET\n";

std::string scratchFile() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/planfile_fuzz." + std::to_string(::getpid()) + ".DPF";
}

std::string text(std::string_view key) {
    return std::string(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchFile();
    static const deco::DecoTables tables = [] {
        deco::DecoTables t;
        deco::readDecoTables(table, t);
        return t;
    }();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    deco::PlanFileData plan;
    if (deco::readPlanFile(path, deco::PlanSettings(), plan) == deco::PlanFileStatus::Ok) {
        if (!std::isfinite(plan.headConsumption) || plan.settings.tankVolume < 1) std::abort();
        for (const deco::PlanPoint& p : plan.points)
            if (!(p.depth >= 0.0 && p.depth <= 1000.0) || p.time < 0 || p.time > 86400) std::abort();
        deco::DivePlan divePlan;
        deco::loadPlan(divePlan, plan, tables);
        (void)divePlan.SummaryLines(text);
    }
    std::remove(path.c_str());
    return 0;
}
