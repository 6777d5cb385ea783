#include "deco/logic/planfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>

#include "common/numberformat.h"
#include "platform/cnumber.h"
#include "platform/profilefile.h"
#include "platform/replacefile.h"
#include "platform/trash.h"

namespace deco {
namespace {

constexpr const char* settingsSection = "INITPLAN";
constexpr const char* waySection = "WAY";

// Splits at ';': a pair of double or single quotes keeps a ';' inside a part (a text the user
// typed may hold one), and empty parts are dropped, so that a doubled ';' names no empty value.
std::vector<std::string> splitParts(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    char quote = '\0';
    for (char c : text) {
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
            else
                part += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string formatDouble(double v) {
    return common::FormatDouble(v);
}
std::string formatLong(std::int32_t v) {
    return common::FormatLong(v);
}

}  // namespace

std::string withPlanExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".DPF";
    return path;
}

PlanFileStatus readPlanFile(const std::string& path, const PlanSettings& current, PlanFileData& out,
                            int* readError) {
    // Read once through the platform reader (a regular file, of a settings file's size at most);
    // every key is then looked up in constant time, however many points the file holds.
    const platform::ProfileSnapshot file(path);
    // A file that cannot be read is not taken for one that is no plan: the reason is said.
    if (file.error() != 0) {
        if (readError) *readError = file.error();
        return PlanFileStatus::Unreadable;
    }
    const auto text = [&file](const char* section, const char* key, const std::string& fallback) {
        return file.readString(section, key, fallback);
    };
    const auto integer = [&](const char* key, std::int32_t fallback) {
        return platform::parseAtoi(text(settingsSection, key, formatLong(fallback)));
    };
    const auto real = [&](const char* key, double fallback) {
        return platform::parseAtof(text(settingsSection, key, formatDouble(fallback)));
    };

    if (platform::parseAtoi(text(settingsSection, "CONTROL", "0")) != planFileControl)
        return PlanFileStatus::WrongControl;
    const std::int32_t timeAxis = integer("XAXIS", PlanLimits::minTimeAxis);
    const double depthAxis = real("YAXIS", PlanLimits::minDepthAxis);
    if (timeAxis > PlanLimits::maxTimeAxis || depthAxis > PlanLimits::maxDepthAxis)
        return PlanFileStatus::AxisTooLong;

    PlanFileData data;
    // An axis of zero or less (or below the minimum) takes the minimum.
    data.timeAxis = std::clamp(timeAxis, PlanLimits::minTimeAxis, PlanLimits::maxTimeAxis);
    data.depthAxis = std::clamp(depthAxis, PlanLimits::minDepthAxis, PlanLimits::maxDepthAxis);
    PlanSettings s;
    s.surfaceConsumption = real("SCONX", current.surfaceConsumption);
    s = clampSettings(s);
    data.headConsumption = real("SCONSUMPTION", s.surfaceConsumption);
    s.consumptionMargin = real("SSAFETY", current.consumptionMargin);
    s.altitude = integer("ALTITUDE", current.altitude);
    s.tankVolume = integer("TANKSIZE", current.tankVolume);
    s.startPressure = integer("STARTPRESS", current.startPressure);
    s.endPressure = integer("ENDPRESS", current.endPressure);
    const std::string group = text(settingsSection, "STARTGROUP", std::string(1, current.startGroup));
    const auto first = group.empty() ? 0u : static_cast<unsigned char>(group.front());
    s.startGroup = first < 32 || first > 126 ? ' ' : static_cast<char>(first);
    s.surfaceInterval = integer("PAUSE", current.surfaceInterval);
    data.settings = clampSettings(s);
    const double mostConsumption = PlanLimits::maxConsumption * (1.0 + PlanLimits::maxMargin / 100.0);
    data.headConsumption = std::clamp(data.headConsumption, PlanLimits::minConsumption, mostConsumption);

    // A plan that holds more points than a plan can is refused whole: the points beyond would be
    // lost without a word.
    const std::int32_t declared = platform::parseAtoi(text(waySection, "VALIDCOUNT", "0"));
    if (declared > PlanLimits::maxUserPoints) return PlanFileStatus::TooManyPoints;
    const auto count = static_cast<std::size_t>(std::max(declared, 0));
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string key = "WAYPOINT" + std::to_string(i);
        const std::vector<std::string> parts = splitParts(text(waySection, key.c_str(), ""));
        if (parts.size() != 2) continue;
        const std::int32_t time = platform::parseAtoi(parts[0]);
        const double depth = platform::parseAtof(parts[1]);
        if (time < 0 || time > PlanLimits::maxPointTime || !(depth >= 0.0) ||
            depth > PlanLimits::maxPointDepth)
            continue;
        data.points.push_back({time, depth});
    }
    out = std::move(data);
    return PlanFileStatus::Ok;
}

PlanFileData planFileData(const DivePlan& plan) {
    PlanFileData data;
    const PlanWaypoint& h = plan.head();
    data.settings = plan.settings();
    data.settings.consumptionMargin = h.consumptionMargin;
    data.settings.altitude = h.altitude;
    data.settings.tankVolume = h.tankVolume;
    data.settings.startPressure = h.pressure;
    data.settings.endPressure = h.endPressure;
    data.settings.startGroup = h.startGroup;
    data.settings.surfaceInterval = h.surfaceInterval;
    data.headConsumption = h.consumption;
    data.timeAxis = plan.timeAxis();
    data.depthAxis = plan.depthAxis();
    for (std::size_t i = 1; i < plan.points().size() && !plan.points()[i].computed; ++i)
        data.points.push_back({plan.points()[i].time, plan.points()[i].depth});
    return data;
}

void loadPlan(DivePlan& plan, const PlanFileData& data, const DecoTables& tables) {
    plan.setAxes(data.timeAxis, data.depthAxis);
    PlanSettings settings = data.settings;
    // A start group the tables do not have means nothing to them: the plan starts without one. A
    // letter above their highest group carries at least as much as that group: kept, and the
    // plan's set takes it as its highest.
    char unused = '\0';
    const std::string groups = tableGroups(tables);
    const bool aboveHighest =
        !groups.empty() && settings.startGroup > groups.back() && settings.startGroup <= 'Z';
    if (groups.find(settings.startGroup) == std::string::npos && !aboveHighest) {
        if (settings.startGroup != ' ') unused = settings.startGroup;
        settings.startGroup = ' ';
    }
    plan.setSettings(settings);
    // The summary says that the file named a group that was not used.
    plan.setUnusedStartGroup(unused);
    plan.NewPlan(tables);
    plan.ApplySettings(tables);
    plan.setHeadConsumption(data.headConsumption);
    // In time order, so that each point goes after the last; the order of points of equal time is
    // kept, and the last of them gives the depth, as inserting them in file order would.
    std::vector<PlanPoint> points = data.points;
    std::stable_sort(points.begin(), points.end(),
                     [](const PlanPoint& a, const PlanPoint& b) { return a.time < b.time; });
    for (const PlanPoint& p : points) plan.InsertLoadedWaypoint(p.time, p.depth);
    // The axes as the file gave them, not as the recalculations fitted them on the way.
    plan.setAxes(data.timeAxis, data.depthAxis);
    plan.Recalculate(tables);
}

std::string planFileBytes(const DivePlan& plan) {
    const PlanFileData data = planFileData(plan);
    // The layout a profile file has when its keys are written one after the other into an empty
    // file: a section line, then a line a key. No value holds a line break or needs escaping.
    std::string bytes;
    bytes.reserve(400 + data.points.size() * 40);
    const auto section = [&bytes](const char* name) { bytes.append("[").append(name).append("]\n"); };
    const auto put = [&bytes](std::string_view key, const std::string& value) {
        bytes.append(key).append("=").append(value).append("\n");
    };
    const PlanSettings& s = data.settings;
    section(settingsSection);
    put("CONTROL", formatLong(planFileControl));
    put("VERSION", "1");
    put("XAXIS", formatLong(data.timeAxis));
    put("YAXIS", formatDouble(data.depthAxis));
    put("SCONX", formatDouble(s.surfaceConsumption));
    put("SCONSUMPTION", formatDouble(data.headConsumption));
    put("SSAFETY", formatDouble(s.consumptionMargin));
    put("ALTITUDE", formatLong(s.altitude));
    put("TANKSIZE", formatLong(s.tankVolume));
    put("STARTPRESS", formatLong(s.startPressure));
    put("ENDPRESS", formatLong(s.endPressure));
    put("STARTGROUP", std::string(1, s.startGroup));
    put("PAUSE", formatLong(s.surfaceInterval));
    section(waySection);
    for (std::size_t i = 0; i < data.points.size(); ++i)
        put("WAYPOINT" + std::to_string(i + 1),
            formatLong(data.points[i].time) + ";" + formatDouble(data.points[i].depth));
    put("VALIDCOUNT", formatLong(static_cast<std::int32_t>(data.points.size())));
    return bytes;
}

bool writePlanFile(const std::string& path, const DivePlan& plan, const std::string& trashDir) {
    // Built whole in memory, then written once through the writer.
    const std::string bytes = planFileBytes(plan);
    // The old plan goes to the trash as it was; where there is no trash it is simply replaced, but
    // a trash that cannot take it stops the write.
    if (!trashOldPlan(path, trashDir)) return false;
    return static_cast<bool>(platform::replaceFile(path, bytes));
}

bool trashOldPlan(const std::string& path, const std::string& trashDir) {
    // Only a plan that is not there is nothing to copy: one that is there but cannot be read must
    // not be taken for missing, or it would be overwritten without its copy.
    std::error_code error;
    const bool there = std::filesystem::exists(path, error);
    if (trashDir.empty() || (!there && !error)) return true;
    return platform::copyToTrash(path, trashDir);
}

std::string writeRecoveryPlan(const std::string& folder, const DivePlan& plan, std::time_t now, int& error) {
    std::tm local{};
    char when[32] = "";
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "Plan-recovered-" + when + "-" + std::to_string(::getpid());
    const std::string bytes = planFileBytes(plan);
    // The name is taken only where it is free, so that no other program's plan is ever written over.
    platform::ReplaceOptions options;
    options.newFileOnly = true;
    options.newFileMode = 0600;  // the user's plan, wherever it lands
    error = EEXIST;
    for (int n = 1; n < 1000 && error == EEXIST; ++n) {
        const std::string path = n == 1 ? base + ".DPF" : base + "-" + std::to_string(n) + ".DPF";
        error = platform::replaceFile(path, bytes, options).error;
        if (error == 0) return path;
    }
    return {};
}

}  // namespace deco
