#include "common/wutils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/checkedformat.h"
#include "common/codetexts.h"
#include "common/langstore.h"
#include "platform/cnumber.h"

namespace common {

namespace {

constexpr std::int32_t secondsPerSample = logbook::DiveRecord::sampleSeconds;

struct Territory {
    std::string_view code;  // ISO 3166
    int dialling;
};

// Telephone country codes of the territories whose users are likely to run the program; any other
// territory gets 1, which chooses English as well.
constexpr Territory territories[] = {
    {"CZ", 420}, {"SK", 421}, {"US", 1},   {"CA", 1},  {"GB", 44},  {"IE", 353}, {"DE", 49},
    {"AT", 43},  {"CH", 41},  {"FR", 33},  {"BE", 32}, {"NL", 31},  {"LU", 352}, {"ES", 34},
    {"PT", 351}, {"IT", 39},  {"PL", 48},  {"HU", 36}, {"SI", 386}, {"HR", 385}, {"DK", 45},
    {"SE", 46},  {"NO", 47},  {"FI", 358}, {"RU", 7},  {"AU", 61},  {"NZ", 64},  {"JP", 81},
};

// POSIX precedence for the messages category; an empty variable counts as unset.
std::string_view userLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

void WUtils::Reset() {
    texts_ = nullptr;
    notice_ = nullptr;
    printGrid_ = PrintGrid{};
}

std::string WUtils::GetLangText(std::string_view key) const {
    if (!texts_) return "NoOwner";
    bool walkedLimit = false;
    std::string text = texts_->lookup(key, &walkedLimit);
    if (walkedLimit && notice_)
        notice_("IDLANGTEXT NOT FOUND", formatText("ID: %s not found\nContact your dealer.", key));
    return text;
}

std::string WUtils::GetModelName(std::uint32_t model) const {
    return common::GetModelName(*this, model);
}
std::string WUtils::GetAltitudeClassText(std::uint32_t altitudeClass) const {
    return common::GetAltitudeClassText(*this, altitudeClass);
}
std::string WUtils::GetWeatherText(std::uint32_t weatherIndex) const {
    return common::GetWeatherText(*this, weatherIndex);
}
std::string WUtils::GetSuitText(std::uint32_t suitIndex) const {
    return common::GetSuitText(*this, suitIndex);
}
std::string WUtils::GetSourceText(std::uint32_t source) const {
    return common::GetSourceText(*this, source);
}
std::string WUtils::GetDiveTypeText(std::uint32_t diveType) const {
    return common::GetDiveTypeText(*this, diveType);
}
std::string WUtils::GetActivityText(std::uint32_t activities) const {
    return common::GetActivityText(*this, activities);
}
std::string WUtils::GetAlarmText(std::uint32_t alarms) const {
    return common::GetAlarmText(*this, alarms);
}

// Values outside the i32 range (corrupt depths, NaN) are clamped rather than left undefined.
std::int32_t WUtils::Round(double x) {
    if (std::isnan(x)) return 0;
    const double low = std::floor(x);
    const double r = x - low < 0.5 ? low : std::ceil(x);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::string WUtils::FormatLong(std::int32_t value) {
    return platform::formatInt(value);
}

std::string WUtils::FormatDouble(double value) {
    return formatText("%f", value);
}

// Rounding up from 23:59 would roll over into the next day, so those times stay as they are.
std::tm& WUtils::RoundToMinute(std::tm& time) {
    constexpr long long lastMinuteOfDay = 23 * 3600 + 59 * 60;
    if (time.tm_hour * 3600LL + time.tm_min * 60LL >= lastMinuteOfDay) return time;
    if (time.tm_sec >= 30) ++time.tm_min;
    if (time.tm_min > 59) {
        time.tm_min = 0;
        ++time.tm_hour;
    }
    return time;
}

std::vector<DepthSegment> WUtils::BuildDecoProfile(const std::vector<logbook::ProfileSample>& samples) {
    std::vector<DepthSegment> segments;
    if (samples.empty()) return segments;
    DepthSegment run{Round(samples.front().depth), 0};
    for (const logbook::ProfileSample& sample : samples) {
        const int depth = Round(sample.depth);
        if (depth == run.depth) {
            run.duration += secondsPerSample;
            continue;
        }
        segments.push_back(run);
        run = DepthSegment{depth, secondsPerSample};
    }
    segments.push_back(run);
    return segments;
}

std::int32_t WUtils::CountSamples(const std::vector<logbook::ProfileSample>& samples) {
    return static_cast<std::int32_t>(samples.size());
}

const logbook::ProfileSample* WUtils::GetSample(const std::vector<logbook::ProfileSample>& samples,
                                                std::int32_t n) {
    if (n < 1 || static_cast<std::size_t>(n) > samples.size()) return nullptr;
    return &samples[static_cast<std::size_t>(n) - 1];
}

WarningLevels WUtils::GetWarningLevels(const std::vector<logbook::ProfileSample>& samples, std::int32_t n) {
    const bool inRange = n >= 1 && static_cast<std::size_t>(n) <= samples.size();
    const std::size_t count = inRange ? static_cast<std::size_t>(n) : samples.size();
    WarningLevels levels;
    for (std::size_t i = 0; i < count; ++i) {
        // The word is signed in the device's records: a set top bit means no warning.
        const std::uint32_t word = samples[i].warningWord;
        if (static_cast<std::int32_t>(word) <= 0) continue;
        levels.microbubbleLevel = static_cast<std::int16_t>(word & 0x07);
        levels.workloadLevel = static_cast<std::int16_t>((word >> 4) & 0x07);
        if (word & 0x80) levels.chill = static_cast<std::int16_t>(levels.chill - 10);
        if (word & 0x08) levels.chill = static_cast<std::int16_t>(levels.chill + 10);
    }
    return levels;
}

// Windows gave the country code of the user's locale directly; its version 4 releases (95, 98, ME)
// reported the Czech Republic as 42, the old Czechoslovak code, which the program turned into 420.
// Linux has no such setting, so the territory of the user's locale is mapped to its code here, and
// a Czech territory gives 420 at once.
int WUtils::GetCountryCode() {
    return CountryCodeOfLocale(userLocaleName());
}

int WUtils::CountryCodeOfLocale(std::string_view localeName) {
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return -1;
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return name == "cs" ? 420 : 1;
    const std::string_view territory = name.substr(underscore + 1);
    for (const Territory& t : territories)
        if (t.code == territory) return t.dialling;
    return 1;
}

}  // namespace common
