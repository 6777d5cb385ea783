// Field-by-field comparison of dive records. It walks the logbook file's field tables
// (logbookfields.h), so every field the file keeps is compared, in file order, and a field added to
// the file is compared without a change here. Only what the file keeps is part of a dive's value:
// what the dive tree hangs on a record while it is shown is not.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "logbook/diverecord.h"

namespace logbook {

class DiveList;

// One line for each field that differs, "name: a -> b", in file order. Samples and attachments are
// named by index ("samples[3].depth: 12.5 -> 13"); when their counts differ, a line
// "samples: 40 -> 39" comes first and the entries both hold are compared. Texts are quoted,
// numbers written exactly (the shortest form that reads back as the same value).
std::vector<std::string> diffDiveRecords(const DiveRecord& a, const DiveRecord& b);

// The same for two lists in order: "dives: 3 -> 2" when the counts differ, then the lines of each
// dive both hold, prefixed with its index ("[1].site: ...").
std::vector<std::string> diffDiveLists(const DiveList& a, const DiveList& b);
std::vector<std::string> diffDiveLists(const std::vector<DiveRecord>& a, const std::vector<DiveRecord>& b);

// Equal when every field the file keeps is equal; a NaN equals a NaN, so a record equals itself.
bool operator==(const DiveRecord& a, const DiveRecord& b);
bool operator==(const ProfileSample& a, const ProfileSample& b);
bool operator==(const Attachment& a, const Attachment& b);

// How GoogleTest shows a record: the fields that differ from a new record's,
// {site="Reef", samples=40, ...}.
void PrintTo(const DiveRecord& d, std::ostream* out);

}  // namespace logbook
