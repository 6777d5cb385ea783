/*
 * Turns the new-dive dialog's text boxes into a hand-entered dive record. Each box is parsed,
 * checked in a fixed order, and the first failure is returned as a code that newDiveMessageKey
 * maps to a language key. Fields are written as they are checked, so after a failure the record
 * already holds the earlier fields and the failing value, such as a clamped surface interval. The
 * presets for tank, pressure, suit and buddies are copied only after every check has passed.
 */
#include "tools/logic/newdiveentry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/cnumber.h"

namespace tools {

namespace {

constexpr std::int64_t maxSurfaceInterval = 86400;  // seconds: a repetitive dive follows within a day
constexpr double minDepth = 0.01;                   // metres
// No dive reaches deeper or warmer water than these; the filter searches depths to the same bound.
constexpr double maxDepth = 200.0;            // metres
constexpr double maxWaterTemperature = 40.0;  // degrees Celsius
constexpr std::int64_t minDiveLength = 60;    // seconds

// Saturates the value instead of wrapping it, so a huge entry is stored as the 32-bit limit. The
// range check that follows uses the unclamped 64-bit value.
std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Hours and minutes of two boxes in seconds; each part may exceed its unit (90 minutes).
std::int64_t seconds(const std::string& hours, const std::string& minutes) {
    // The arithmetic is 64-bit, so large hour entries cannot overflow. Example: 1 hour and 90
    // minutes is 3600 + 5400 = 9000 seconds.
    return std::int64_t{entryInt(hours)} * 3600 + std::int64_t{entryInt(minutes)} * 60;
}

int daysInMonth(int month, int year) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already lie within 1 to 12, since it indexes the table. Example: 1900 is not a
    // leap year, so February has 28 days, while 2000 is, so it has 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The local date and time as a start time; false when the start time cannot hold it.
bool localStart(int day, int month, int year, int hour, int minute, std::uint32_t& start) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    // tm_isdst -1 lets mktime decide from the local zone whether summer time applies. A result
    // below 0 (a date before 1970, or a failure) or above the uint32 range is refused.
    t.tm_isdst = -1;
    const std::time_t value = std::mktime(&t);
    // With second 0, -1 is mktime's failure, never a real answer.
    if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<std::uint32_t>::max())
        return false;
    start = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

int entryInt(std::string_view text) {
    return platform::parseAtoi(text);
}

double entryDouble(std::string_view text) {
    return platform::parseAtof(text);
}

NewDiveCheck fillNewDive(const NewDiveEntry& entry, const NewDivePresets& presets,
                         logbook::DiveRecord& dive) {
    const int day = entryInt(entry.day);
    const int month = entryInt(entry.month);
    const int year = entryInt(entry.year);
    const int hour = entryInt(entry.hour);
    const int minute = entryInt(entry.minute);
    // Day and month are each checked alone first, so 31/02 passes both and is then refused by the
    // month-length test as BAD_DATE.
    if (day < 1 || day > 31) return NEWDIVE_BAD_DAY;
    if (month < 1 || month > 12) return NEWDIVE_BAD_MONTH;
    if (year < 1900) return NEWDIVE_BAD_YEAR;
    if (day > daysInMonth(month, year)) return NEWDIVE_BAD_DATE;
    if (hour < 0 || hour > 23) return NEWDIVE_BAD_HOUR;
    if (minute < 0 || minute > 59) return NEWDIVE_BAD_MINUTE;
    // The start time counts unsigned seconds from 1970: earlier or later dates cannot be kept.
    if (!localStart(day, month, year, hour, minute, dive.startTime)) return NEWDIVE_BAD_YEAR;
    dive.source = logbook::SourceUser;

    // An altitude class outside 1 to 4 is pulled to the nearer end of that range rather than
    // refused.
    dive.altitudeClass = std::clamp(entry.altitudeClass, 1, 4);

    const std::int64_t interval = seconds(entry.intervalHours, entry.intervalMinutes);
    dive.surfaceInterval = clampToInt32(interval);
    // Exactly 24 hours (86400 s) is still accepted. One minute more is refused.
    if (interval > maxSurfaceInterval) return NEWDIVE_BAD_INTERVAL;

    dive.maxDepth = entryDouble(entry.depth);
    // The comparisons are negated so that a NaN parse fails the check too. The same holds for the
    // water temperature.
    if (!(dive.maxDepth >= minDepth && dive.maxDepth <= maxDepth)) return NEWDIVE_BAD_DEPTH;

    const std::int64_t length = seconds(entry.lengthHours, entry.lengthMinutes);
    dive.diveLength = clampToInt32(length);
    // Lengths under one minute are refused. No upper bound is checked.
    if (length < minDiveLength) return NEWDIVE_BAD_LENGTH;

    dive.waterTemperature = entryDouble(entry.waterTemperature);
    if (!(dive.waterTemperature >= 0.0 && dive.waterTemperature <= maxWaterTemperature))
        return NEWDIVE_BAD_WATER_TEMPERATURE;

    dive.alarms = 0;
    // The four ticks set alarm bits 0, 3, 4 and 5. Any bits left over from the record are cleared
    // first.
    if (entry.ascentAlarm) dive.alarms |= 1u << 0;
    if (entry.decoAlarm) dive.alarms |= 1u << 3;
    if (entry.breathingAlarm) dive.alarms |= 1u << 4;
    if (entry.sosAlarm) dive.alarms |= 1u << 5;

    dive.tankVolume = presets.tankVolume;
    dive.startPressure = presets.startPressure;
    dive.suit = presets.suit;
    dive.buddies = presets.buddies;
    return NEWDIVE_OK;
}

// NEWDIVE_OK and any unknown code give nullptr, meaning there is no message to show.
const char* newDiveMessageKey(int code) {
    switch (code) {
        case NEWDIVE_BAD_DAY:
            return "NEWDIVE_STR021";
        case NEWDIVE_BAD_MONTH:
            return "NEWDIVE_STR015";
        case NEWDIVE_BAD_YEAR:
            return "NEWDIVE_STR014";
        case NEWDIVE_BAD_HOUR:
            return "NEWDIVE_STR016";
        case NEWDIVE_BAD_MINUTE:
            return "NEWDIVE_STR017";
        case NEWDIVE_BAD_INTERVAL:
            return "NEWDIVE_STR022";
        case NEWDIVE_BAD_DEPTH:
            return "NEWDIVE_STR023";
        case NEWDIVE_BAD_LENGTH:
            return "NEWDIVE_STR024";
        case NEWDIVE_BAD_WATER_TEMPERATURE:
            return "NEWDIVE_STR025";
        case NEWDIVE_BAD_DATE:
            return "NEWDIVE_STR027";
        default:
            return nullptr;
    }
}

}  // namespace tools
