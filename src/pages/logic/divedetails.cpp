/*
 * Converts the fields of a dive record to and from the texts and buttons of the dive-details page,
 * and commits an edited form back into the record. Formatting goes through common::formatText and
 * the platform number helpers, and parsing through textToInt and textToDouble. Empty boxes map to
 * the sentinel -1 for the altitude and to notRecorded for the visibilities and thermoclines.
 * commitDetails keeps what the form shows only coarsely, namely a bottom time with seconds,
 * dive-type groups and activity bits beyond the boxes, unless the user changed it.
 */
#include "pages/logic/divedetails.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>

#include "common/checkedformat.h"
#include "common/nametables.h"
#include "common/numberformat.h"
#include "platform/cnumber.h"

namespace pages::details {

namespace {

// The value a floating field holds when nothing was recorded.
constexpr double notRecorded = -1.0;

bool hasBit(std::uint32_t bits, int bit) {
    // bit must be in 0..31, because a shift by 32 or more is undefined.
    return (bits >> bit) & 1U;
}

std::int32_t clampToInt32(long long value) {
    // The value saturates instead of wrapping: 3,000,000,000 becomes INT_MAX.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

int textToInt(std::string_view text) {
    return platform::parseAtoi(text);
}

double textToDouble(std::string_view text) {
    return platform::parseAtof(text);
}

std::string maxDepthText(double maxDepth) {
    return common::formatText("%6.2f", maxDepth);
}

std::string waterTemperatureText(double waterTemperature) {
    return common::formatText("%5.1f", waterTemperature);
}

std::string lengthsText(std::int32_t diveLength, std::int32_t profileLength) {
    // Seconds are turned into whole minutes by truncation, so 3599 s shows as 59.
    return common::formatText("%4d/%4d", diveLength / 60, profileLength / 60);
}

std::string surfaceIntervalText(std::int32_t surfaceInterval) {
    // Hours are not capped at 24: 90000 s gives "25:00".
    return common::formatText("%02d:%02d", surfaceInterval / 3600, surfaceInterval % 3600 / 60);
}

std::string serialText(std::int32_t computerSerial) {
    return platform::formatInt(computerSerial);
}

std::string dateLineText(std::string_view format, std::uint32_t startTime, const common::NameTables& names) {
    std::tm t{};
    if (!common::StartMinute(startTime, t)) return "???";
    const auto month = static_cast<std::size_t>(t.tm_mon);
    const auto weekday = static_cast<std::size_t>(t.tm_wday);
    if (month >= names.MonthNames.size() || weekday >= names.WeekdayNames.size()) return "???";
    // The conversions in format must take, in this order, the day, month name, year, hour, minute
    // and weekday name.
    return common::formatText(format, t.tm_mday, names.MonthNames[month], t.tm_year + 1900, t.tm_hour,
                              t.tm_min, names.WeekdayNames[weekday]);
}

std::string altitudeText(std::int32_t altitude) {
    // -1 is the altitude's not-recorded value and shows as an empty box; altitudeFromText turns an
    // empty box back into -1.
    return altitude == -1 ? std::string() : platform::formatInt(altitude);
}

std::int32_t altitudeFromText(std::string_view text) {
    return text.empty() ? -1 : textToInt(text);
}

std::string airTemperatureText(double airTemperature) {
    return common::formatText("%5.1f", airTemperature);
}

std::string visibilityText(double visibility) {
    // Visibility is left blank only for exactly -1, while thermoclineText leaves blank every value
    // at or below -1.
    return visibility == notRecorded ? std::string() : common::formatText("%4.1f", visibility);
}

std::string thermoclineText(double thermocline) {
    return thermocline > notRecorded ? common::formatText("%4.1f", thermocline) : std::string();
}

double optionalDoubleFromText(std::string_view text) {
    return text.empty() ? notRecorded : textToDouble(text);
}

Rgb computerMatchColour(std::int32_t computerMatch) {
    switch (computerMatch) {
        case 1:
            return {128, 0, 128};  // an old computer of the diver
        case 2:
            return {255, 0, 0};  // a borrowed computer
        default:
            return {0, 0, 0};
    }
}

Consumption computeConsumption(const logbook::DiveRecord& dive) {
    Consumption c;
    if (!dive.samples.empty()) {
        // Every sample stands for the same 20 s, so the time-weighted mean is the plain mean.
        double sum = 0.0;
        for (const logbook::ProfileSample& sample : dive.samples) sum += sample.depth;
        c.meanDepth = true;
        c.depth = sum / static_cast<double>(dive.samples.size());
    } else {
        // Without samples, half the maximum depth stands in for the mean, and meanDepth stays
        // false so consumptionSentence picks the half-depth wording.
        c.depth = dive.maxDepth * 0.5;
    }
    // diveLength is read unsigned, so a negative stored length becomes a large positive number of
    // minutes.
    const double minutes = static_cast<std::uint32_t>(dive.diveLength) / 60.0;
    // 64-bit: the values may come from a file and their products must not overflow.
    const long long tank = dive.tankVolume;
    const long long used = static_cast<long long>(dive.startPressure) - dive.endPressure;
    // Example: 12 l × (200 − 50) bar = 1800; a pressure that rose gives 0, and no rate is set.
    const long long litres = std::max(tank * used, 0LL);
    c.pressureUsed = used > 0 ? clampToInt32(used) : 0;
    // The ambient pressure in bar at the depth: one per 10 m of water plus the surface's one.
    const double ambient = c.depth / 10.0 + 1.0;
    if (minutes > 0.0 && ambient > 0.0 && litres > 0) {
        // Example: 1800 l over 45 min at a 20 m mean depth, so 3 bar, gives 1800 / 45 / 3 = 13.33
        // l/min at surface pressure.
        const double perMinute = static_cast<double>(litres) / minutes / ambient;
        if (std::isfinite(perMinute)) c.litresPerMinute = perMinute;
    }
    c.pressureUsedText = platform::formatInt(c.pressureUsed);
    c.consumptionText = common::formatText("%5.2f", c.litresPerMinute);
    return c;
}

std::string consumptionSentence(const Consumption& consumption, std::string_view meanDepthFormat,
                                std::string_view halfDepthFormat) {
    return common::formatText(consumption.meanDepth ? meanDepthFormat : halfDepthFormat, consumption.depth);
}

std::string bottomTimeHoursText(std::int32_t bottomTime) {
    return platform::formatInt(bottomTime / 3600);
}

std::string bottomTimeMinutesText(std::int32_t bottomTime) {
    return platform::formatInt(bottomTime % 3600 / 60);
}

std::int32_t bottomTimeFromTexts(std::string_view hours, std::string_view minutes, std::int32_t profileLength,
                                 std::int32_t diveLength) {
    // The limit is compared unsigned, as a length; a negative time is never within it.
    const auto limit = static_cast<std::uint32_t>(profileLength != 0 ? profileLength : diveLength);
    // The sum is taken in 64 bits, so large hour texts cannot overflow before the range check.
    const long long seconds = 3600LL * textToInt(hours) + 60LL * textToInt(minutes);
    if (seconds < 0 || seconds > static_cast<long long>(limit) || seconds > INT_MAX) return 0;
    return static_cast<std::int32_t>(seconds);
}

DiveTypeButtons diveTypeButtons(std::uint32_t diveType) {
    DiveTypeButtons buttons{};
    // Bits from firstDiveTypeBit to 7 are the three option pairs, and index ^ 1 is the partner in
    // a pair (0↔1, 2↔3, 4↔5); when both bits of a pair are set, the higher one wins.
    for (int bit = firstDiveTypeBit; bit <= 7; ++bit) {
        if (!hasBit(diveType, bit)) continue;
        const int index = bit - firstDiveTypeBit;
        buttons[static_cast<std::size_t>(index)] = true;
        // Checking one button of a pair unchecks the other.
        buttons[static_cast<std::size_t>(index ^ 1)] = false;
    }
    // Bits 8 and 9 are the two check boxes.
    buttons[6] = hasBit(diveType, 8);
    buttons[7] = hasBit(diveType, 9);
    return buttons;
}

std::uint32_t committedDiveType(std::uint32_t stored, const DiveTypeButtons& buttons) {
    // Comparing with what the stored bits would show lets a group the user left alone keep its
    // stored bits exactly, even a pair with both bits set.
    const DiveTypeButtons shown = diveTypeButtons(stored);
    // The three option pairs, then the two check boxes: first button and count of each.
    static constexpr std::array<std::array<int, 2>, 5> groups{{{0, 2}, {2, 2}, {4, 2}, {6, 1}, {7, 1}}};
    std::uint32_t bits = stored;
    for (const auto& [first, count] : groups) {
        bool edited = false;
        for (int i = first; i < first + count; ++i)
            edited = edited || buttons[static_cast<std::size_t>(i)] != shown[static_cast<std::size_t>(i)];
        if (!edited) continue;
        for (int i = first; i < first + count; ++i) {
            const std::uint32_t bit = 1U << (i + firstDiveTypeBit);
            bits = buttons[static_cast<std::size_t>(i)] ? bits | bit : bits & ~bit;
        }
    }
    return bits;
}

ActivityBoxes activityBoxes(std::uint32_t activities) {
    ActivityBoxes boxes{};
    for (int bit = 0; bit < activityBoxCount; ++bit)
        boxes[static_cast<std::size_t>(bit)] = hasBit(activities, bit);
    return boxes;
}

std::uint32_t committedActivities(std::uint32_t stored, const ActivityBoxes& boxes) {
    // Bits above the boxes are kept, and the low activityBoxCount bits are rebuilt from the boxes;
    // activityBoxCount must stay below 32 for this shift.
    std::uint32_t bits = stored & ~((1U << activityBoxCount) - 1);
    for (int bit = 0; bit < activityBoxCount; ++bit) {
        if (boxes[static_cast<std::size_t>(bit)]) bits |= 1U << bit;
    }
    return bits;
}

void commitDetails(const DetailsInput& input, logbook::DiveRecord& dive) {
    dive.area = input.area;
    dive.site = input.site;
    dive.altitude = altitudeFromText(input.altitude);
    // The combo indexes count from 0, while the stored weather and suit codes count from 1.
    dive.weather = input.weatherIndex + 1;
    dive.airTemperature = textToDouble(input.airTemperature);
    dive.visibilitySurface = optionalDoubleFromText(input.visibilitySurface);
    dive.visibilityBottom = optionalDoubleFromText(input.visibilityBottom);
    dive.suit = input.suitIndex + 1;
    dive.thermocline1 = optionalDoubleFromText(input.thermoclines[0]);
    dive.thermocline2 = optionalDoubleFromText(input.thermoclines[1]);
    dive.thermocline3 = optionalDoubleFromText(input.thermoclines[2]);
    // The boxes show whole minutes: a time they show unchanged stays as the dive holds it (seconds
    // and all), so that committing never moves or drops a start of ascent the user did not edit.
    if (input.bottomHours != bottomTimeHoursText(dive.bottomTime) ||
        input.bottomMinutes != bottomTimeMinutesText(dive.bottomTime)) {
        dive.bottomTime =
            bottomTimeFromTexts(input.bottomHours, input.bottomMinutes, dive.profileLength, dive.diveLength);
    }
    dive.tankVolume = textToInt(input.tankVolume);
    dive.startPressure = textToInt(input.startPressure);
    dive.endPressure = textToInt(input.endPressure);
    // The pressure used and the consumption are stored as typed, not recomputed through
    // computeConsumption.
    dive.pressureUsed = textToInt(input.pressureUsed);
    dive.consumption = textToDouble(input.consumption);
    dive.buddies = input.buddies;
    dive.diveType = committedDiveType(dive.diveType, input.diveTypeButtons);
    dive.activities = committedActivities(dive.activities, input.activityBoxes);
    dive.otherActivity = input.otherActivity;
    dive.comment = input.comment;
    // A dive stops being new once it has an area or a site, and clearing both later does not set
    // isNew again.
    if (!dive.area.empty() || !dive.site.empty()) dive.isNew = false;
}

}  // namespace pages::details
