// A dive typed in by hand: the texts of the new-dive dialog's boxes, checked in the dialog's order
// and turned into the fields of a DiveRecord. Each value goes into the record as soon as it has
// been read, before its own check, so a failed check leaves the earlier values in the record; the
// caller frees a record that was not completed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logbook/diverecord.h"

namespace tools {

// What the boxes of the dialog hold, as typed.
struct NewDiveEntry {
    std::string day;
    std::string month;
    std::string year;
    std::string hour;
    std::string minute;
    int altitudeClass = 1;         // the checked radio, 1..4
    std::string depth;             // metres
    std::string waterTemperature;  // degrees Celsius
    std::string lengthHours;
    std::string lengthMinutes;
    std::string intervalHours;
    std::string intervalMinutes;
    bool ascentAlarm = false;     // alarms bit 0
    bool decoAlarm = false;       // bit 3
    bool breathingAlarm = false;  // bit 4
    bool sosAlarm = false;        // bit 5
};

// What every dive entered by hand takes from the logbook's presets.
struct NewDivePresets {
    std::int32_t tankVolume = 0;     // litres
    std::int32_t startPressure = 0;  // bar
    std::int32_t suit = 0;           // suit list index + 1
    std::string buddies;
};

// The failed check, in the order the checks run; the number is the dialog's error code.
enum NewDiveCheck : int {
    NEWDIVE_OK = 0,
    NEWDIVE_BAD_DAY = 1,
    NEWDIVE_BAD_MONTH = 2,
    NEWDIVE_BAD_YEAR = 3,  // also a date the start time cannot hold (before 1970, after early 2106)
    NEWDIVE_BAD_HOUR = 4,
    NEWDIVE_BAD_MINUTE = 5,
    NEWDIVE_BAD_INTERVAL = 6,
    NEWDIVE_BAD_DEPTH = 7,
    NEWDIVE_BAD_LENGTH = 8,
    NEWDIVE_BAD_WATER_TEMPERATURE = 9,
    NEWDIVE_BAD_DATE = 10,  // a day past the end of its month (31 April, 29 February 2001)
};

// Integer value as the C run-time's atoi() reads it: 0 for an empty or non-numeric text.
int entryInt(std::string_view text);
// Decimal value with a point as the separator, the longest number at the start of the text
// (leading blanks and one sign allowed); 0.0 when the text does not begin with a finite number.
double entryDouble(std::string_view text);

// Checks the entry and fills the dive; NEWDIVE_OK when every check passed and the dive is complete.
// The start time is the local date and time (second 0, daylight saving left to the conversion); a
// date that does not exist is refused, never moved into the next month.
[[nodiscard]] NewDiveCheck fillNewDive(const NewDiveEntry& entry, const NewDivePresets& presets,
                                       logbook::DiveRecord& dive);

// The language key of an error code's message; null outside 1..10.
const char* newDiveMessageKey(int code);

}  // namespace tools
