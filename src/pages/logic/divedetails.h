// What the dive-details page computes and converts, without a window: the texts its value displays
// and edit boxes show for the fields of a DiveRecord, the values a commit reads back from those
// texts, the gas consumption, the bottom time, and the dive-type and activity bits rebuilt from the
// page's buttons. All numbers go through the C locale, whatever the user's locale is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/nametables.h"
#include "logbook/diverecord.h"

namespace pages::details {

// Language keys of the page's activity check boxes by activity bit 0..12.
inline constexpr std::array<const char*, 13> activityCheckKeys = {
    "DIVE_TEXT043", "DIVE_TEXT046", "DIVE_TEXT052", "DIVE_TEXT050", "DIVE_TEXT054",
    "DIVE_TEXT048", "DIVE_TEXT044", "DIVE_TEXT047", "DIVE_TEXT051", "DIVE_TEXT055",
    "DIVE_TEXT049", "DIVE_TEXT053", "DIVE_TEXT045"};

// Integer value of a text as the C run-time's atoi() reads it (0 for no number).
int textToInt(std::string_view text);
// Floating value of a text as the C run-time's atof() reads it in the C locale: leading blanks, a
// sign, the longest number that follows ("12.5m" gives 12.5); 0.0 for no finite number.
double textToDouble(std::string_view text);

// Value displays (read-only fields).
std::string maxDepthText(double maxDepth);                                     // "%6.2f"
std::string waterTemperatureText(double waterTemperature);                     // "%5.1f"
std::string lengthsText(std::int32_t diveLength, std::int32_t profileLength);  // whole minutes
std::string surfaceIntervalText(std::int32_t surfaceInterval);                 // hours:minutes
std::string serialText(std::int32_t computerSerial);

// The date line: format (DIVE_STR001) takes day, month name, year, hour, minute and weekday name.
// The start time is shown in local time, taken to the nearest minute; "???" when it has none.
std::string dateLineText(std::string_view format, std::uint32_t startTime, const common::NameTables& names);

// Edit boxes: shown text and committed value. An empty text stands for "not recorded".
std::string altitudeText(std::int32_t altitude);  // empty for -1
std::int32_t altitudeFromText(std::string_view text);
std::string airTemperatureText(double airTemperature);  // "%5.1f"; an empty box commits 0.0
std::string visibilityText(double visibility);          // empty for exactly -1.0, else "%4.1f"
std::string thermoclineText(double thermocline);        // "%4.1f" above -1.0, else empty
double optionalDoubleFromText(std::string_view text);   // -1.0 for an empty text

// The text colour of the computer's model and serial number, by how the dive's computer relates to
// the logbook's (DiveRecord::computerMatch).
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb computerMatchColour(std::int32_t computerMatch);

// Gas used and surface-equivalent consumption of a dive from its tank, pressures, length and depth.
struct Consumption {
    bool meanDepth = false;         // the depth is the mean of the profile (else half the maximum depth)
    double depth = 0.0;             // metres
    std::int32_t pressureUsed = 0;  // bar, never negative
    double litresPerMinute = 0.0;   // at surface pressure; 0.0 when it cannot be computed
    std::string pressureUsedText;   // "%d"
    std::string consumptionText;    // "%5.2f"
};
Consumption computeConsumption(const logbook::DiveRecord& dive);
// The sentence above the consumption: meanDepthFormat or halfDepthFormat with the depth.
std::string consumptionSentence(const Consumption& consumption, std::string_view meanDepthFormat,
                                std::string_view halfDepthFormat);

// Bottom time (seconds to the start of the ascent) in the hour and minute boxes.
std::string bottomTimeHoursText(std::int32_t bottomTime);
std::string bottomTimeMinutesText(std::int32_t bottomTime);
// The boxes' time, or 0 (not set) when it is negative or longer than the profile (the dive when
// the profile length is 0).
std::int32_t bottomTimeFromTexts(std::string_view hours, std::string_view minutes, std::int32_t profileLength,
                                 std::int32_t diveLength);

// The dive-type buttons: option-button pairs {2, 3}, {4, 5}, {6, 7} and check boxes 8 and 9,
// indexed by bit - 2. Of a pair with both bits set only the higher one shows.
inline constexpr int firstDiveTypeBit = 2;
inline constexpr int diveTypeButtonCount = 8;
inline constexpr int activityBoxCount = 13;
using DiveTypeButtons = std::array<bool, diveTypeButtonCount>;
using ActivityBoxes = std::array<bool, activityBoxCount>;
DiveTypeButtons diveTypeButtons(std::uint32_t diveType);
// The dive type after a commit: only a pair or box whose buttons differ from what the stored type
// shows takes its bits from the buttons; every other bit stays as stored, so that showing a dive
// (both bits of a pair set, bits no button stands for) never changes it.
std::uint32_t committedDiveType(std::uint32_t stored, const DiveTypeButtons& buttons);
ActivityBoxes activityBoxes(std::uint32_t activities);
// The activities after a commit: bits 0..12 from the boxes, the bits above as stored.
std::uint32_t committedActivities(std::uint32_t stored, const ActivityBoxes& boxes);

// The dive's texts and values as the page's controls hold them at a commit.
struct DetailsInput {
    std::string area;
    std::string site;
    std::string altitude;
    int weatherIndex = -1;  // -1 no selection
    std::string airTemperature;
    std::string visibilitySurface;
    std::string visibilityBottom;
    int suitIndex = -1;
    std::array<std::string, 3> thermoclines;
    std::string bottomHours;
    std::string bottomMinutes;
    std::string tankVolume;
    std::string startPressure;
    std::string endPressure;
    std::string pressureUsed;  // the read-only box
    std::string consumption;   // the consumption display, so the value is kept to two decimals
    std::string buddies;
    DiveTypeButtons diveTypeButtons{};
    ActivityBoxes activityBoxes{};
    std::string otherActivity;
    std::string comment;
};

// Writes the controls' values into the dive. A dive that gets an area or a site is no longer new.
void commitDetails(const DetailsInput& input, logbook::DiveRecord& dive);

}  // namespace pages::details
