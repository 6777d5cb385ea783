// The display filter's test of one dive: whether it passes every enabled criterion of a filter
// record. A plain function of a dive and a filter, so that every area that chooses dives by the
// logbook's filter (the dive tree, the exports) gives the same answer.
#pragma once

#include <string_view>

namespace logbook {
struct DiveFilter;
struct DiveRecord;
}  // namespace logbook

namespace tools {

// True when the dive passes every criterion whose switch is set. The master switch is not part of
// the record: callers test only while it is on. A null dive or filter, and a start time without a
// local-time form, fail.
bool DiveMatchesFilter(const logbook::DiveRecord* dive, const logbook::DiveFilter* filter);

// True when needle occurs in haystack, the letters A to Z matched regardless of case and every
// other byte exactly (so UTF-8 letters outside A-Z match only in their own case). An empty needle
// is never found, and nothing is found in an empty haystack.
bool containsText(std::string_view haystack, std::string_view needle);

}  // namespace tools
