// Turning an Aladin memory image into dives and merging them into a logbook's dive list: the
// identity check against the logbook's dive computer, the device clock correction, the walks of
// the logbook ring and the profile ring, the decoding of entries and samples, the rule that only
// dives newer than the newest kept dive are offered, and the report of what happened. The
// download command and the loading of a saved image both end here; the caller asks the question
// and shows the report.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "exchange/logic/aladinimage.h"
#include "exchange/logic/importreport.h"
#include "logbook/divelist.h"
#include "logbook/logbookcomputer.h"

namespace exchange {

// The memory image with the checksum and the time stamp behind it: the receive buffer from offset 4.
using AladinImage = std::span<const std::uint8_t, aladin::convertedSize>;

// What every new dive takes from the logbook's presets.
struct NewDivePresets {
    std::int32_t suit = 0;           // suit list index + 1
    std::int32_t tankVolume = 0;     // litres
    std::int32_t startPressure = 0;  // bar
    std::string buddies;
};

// Two packed decimal digits, unchecked: 0xFF gives 165.
int BcdToInt(std::uint8_t byte);

// The image's device values as the logbook adopts them (battery in percent, the dive counter
// less the 6 dives the device counts before its first one).
logbook::LogbookComputer deviceValues(AladinImage image);

// An image whose profile end pointer lies outside the profile ring cannot be walked.
bool imageDamaged(AladinImage image);

// The bytes of one dive in the profile ring: count bytes from ring position start on, wrapping.
struct ProfileSpan {
    unsigned start = 0;
    unsigned count = 0;
};

// The profile bytes of the newest `dives` dives, newest first (fewer when the ring holds fewer
// markers). A dive's bytes run from the byte after its marker up to and including the current
// end: the end pointer for the newest dive, the byte before the next newer dive's marker for the
// others.
std::vector<ProfileSpan> findProfiles(AladinImage image, int dives);

// Ring entry numbers of the dives the device wrote, oldest first: the newest min(counter, 37).
std::vector<int> writtenEntries(AladinImage image);

// Largest start time (unsigned) of the dives not marked deleted that came from the dive computer
// with this serial (downloaded, loaded from its image or imported from its DataTrak file); 0 when
// there is none, as for a new computer. Dives typed by hand or from other computers do not count:
// an overlap with them is the insertion's to refuse. A dive from a DataTrak file counts to the end
// of its start minute, as the file keeps no seconds. A dive dated after clockRead (the image's own
// reading of the clock, as a time on the PC's clock) cannot have come from the computer by then:
// a wrong date typed or taken in, it would hide every dive the image holds, and does not count.
std::uint32_t newestKeptStart(const logbook::DiveList& dives, std::int32_t serial,
                              std::uint32_t clockRead = UINT32_MAX);

// Where the clocks go back, the minute of a dive from a DataTrak file names two moments and the
// import took one of them: the other moments of those dives of this computer (counted as by
// newestKeptStart), in order.
std::vector<std::uint32_t> dataTrakOtherMoments(const logbook::DiveList& dives, std::int32_t serial,
                                                std::uint32_t clockRead = UINT32_MAX);

// Whether a dive of the computer starting at start is one of those dives at its other moment (its
// start lies within a minute of it), which the logbook holds already: it is no newer dive. A dive
// between the two moments of a DataTrak dive is newer, and comes.
bool keptAtAnOtherMoment(const std::vector<std::uint32_t>& otherMoments, std::uint32_t start);

struct AladinImportHooks {
    // Asked only when the image's serial differs from the logbook's; returns a ComputerMatch
    // value. Without it the answer is 0.
    std::function<int()> askOtherComputer;
    // After each ring entry: the share of the entries done, 0..100.
    std::function<void(int percent)> progress;
    // The PC's clock now (seconds since 1970): an image stamped later than it is refused. Negative:
    // not known, not checked.
    std::int64_t presentTime = -1;
};

enum class AladinImportResult {
    Converted,   // the report tells what came in
    Abandoned,   // the question was answered 4: nothing changed
    Damaged,     // the image cannot be walked: nothing changed
    ClockWrong,  // the PC's clock at reception cannot have been right: nothing changed
};

// How far a stamp may lie after the PC's present clock before one of the two clocks counts as
// wrong: a day covers a PC that keeps local time as if it were universal time.
inline constexpr std::int64_t stampAheadAllowance = 86400;

// The time stamp of the image lies before the device clock's epoch, or a dive's start mapped onto
// it would lie before that epoch or wrap past 2106, or the stamp lies after presentTime (when not
// negative): the PC's clock was wrong when the image was received (a PC without a clock battery
// starts in 1970; one whose clock ran ahead stamps years to come), or is wrong now. Dates taken
// from such an image would all be wrong, and a stamp from the future would make every later
// download look older than the dives it brought.
bool stampedByAWrongClock(AladinImage image, std::int64_t presentTime = -1);

struct AladinImportOutcome {
    ImportReport report;
    int answer = 0;  // the ComputerMatch answer in force
    // The inserted dive of the newest ring entry, owned by the list; null when it was not inserted.
    const logbook::DiveRecord* newestInserted = nullptr;
    bool computerAdopted = false;  // the logbook took the image's device values (answer 0)
    bool serialChanged = false;    // ... and with them another serial number
    bool matchesChanged = false;   // dives already in the list got another computerMatch
};

// Converts the image (source: 1 download, 2 raw-image file) and merges its dives into the list.
// With answer 0 the logbook's computer takes the image's device values and the dives of the list
// are marked by whether they come from it; answers 1 and 2 mark only the new dives.
[[nodiscard]] AladinImportResult importAladinImage(AladinImage image, int source, logbook::DiveList& dives,
                                                   logbook::LogbookComputer& computer,
                                                   const NewDivePresets& presets,
                                                   const AladinImportHooks& hooks,
                                                   AladinImportOutcome& outcome);

}  // namespace exchange
