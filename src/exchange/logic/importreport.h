// What a download or an import hands to the import report window: how many dives were offered,
// taken and refused, and each refused or skipped dive with its reason; and the texts the window
// shows for them, worked out without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/texts.h"

namespace exchange {

// Reasons of a refused dive: 2 and 3 are the dive list's insertion results.
enum RejectReason : int {
    REJECT_OVERLAPS = 2,      // overlaps a kept dive of the logbook
    REJECT_NO_DIVE = 3,       // no dive record
    REJECT_NOT_NEWER = 4,     // not newer than the newest kept dive; not counted as read or refused
    REJECT_OUT_OF_RANGE = 5,  // dated where no start time can be (before 1970 or after 2106)
    REJECT_PROFILE_CUT =
        6,  // taken, but its profile ran past the end of a damaged file or into the next record
};

struct ImportReject {
    std::uint32_t startTime = 0;  // seconds since 1970
    int reason = 0;
};

struct ImportReport {
    int read = 0;                       // dives offered to the logbook
    int accepted = 0;                   // dives inserted
    int rejected = 0;                   // dives the insertion refused
    std::vector<ImportReject> rejects;  // in the order they occurred
    int skipped = 0;                    // dives not newer than the newest kept dive, not offered
    bool moreThanCounted = false;       // a file held records beyond the count of its header, not read
    // Files: the records the header counts and those found whole; damaged when the file ends
    // inside a record or a profile, or a profile's count runs into the next record.
    int counted = 0;
    int found = 0;
    bool damaged = false;
    // Whether the file must be said to be damaged or shorter than its header.
    bool damagedOrShort() const { return damaged || found < counted; }
};

// "<n> dive" with the ending for one, two to four, or any other number; negative numbers take
// the ending of large ones.
std::string importCountText(const common::Texts& texts, int n);

std::string rejectReasonText(const common::Texts& texts, int reason);

// Start of the dive in local time, to the nearest minute: "05. March 2016 - 14:07".
std::string rejectDateText(std::uint32_t startTime, const common::NameTables& names);

struct ReportRow {
    std::string date;
    std::string reason;
};

// The rows of the refused-dives list in the order shown: appended, or each new one on top; rows of
// not-newer dives left out when hideNotNewer is set.
std::vector<ReportRow> reportRows(const common::Texts& texts, const std::vector<ImportReject>& rejects,
                                  bool appendRows, bool hideNotNewer);

}  // namespace exchange
