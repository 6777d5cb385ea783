// The set of a small hand-made decompression table, for 0..700 m unless other altitudes are asked,
// which the tests of the table engine, the dive plan and the decompression page build their tables
// on: two ascent bands of 10 m/min (99..9 m and 9..0 m), stops at 6 and 3 m, a safety stop at 5 m
// for 3 min, and bottom times at 18 and 24 m. Each test adds the group tables its cases need.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::string smallDecoSet(std::string_view altitudes = "0 700") {
    return "*SETFOR " + std::string(altitudes) +
           " 2 A\n"
           "*SAFETY 5 3\n"
           "*DIVEUPVEL 9 99 10\n"
           "*DIVEUPVEL 0 9 10\n"
           "*STOP 6 3\n"
           "*LINE 18  50 D 0 0\n"
           "*LINE 18  60 E 0 4\n"
           "*LINE 18  70 F 2 8\n"
           "*LINE 24  30 E 0 0\n"
           "*LINE 24  40 F 3 9\n"
           "*ENDSET\n";
}

}  // namespace testsupport
