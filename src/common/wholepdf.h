// Whether a PDF file the program printed came out whole: a write the disk refused part-way (a full
// disk or temporary folder) leaves a file cut short or with a gap, which the printing toolkit may
// not report when the failure falls on the last page or the file's end. Checked before such a file
// takes the place of an earlier one.
#pragma once

#include <string_view>

namespace common {

// True when bytes end in the end mark ("%%EOF", an end of line at most after it) after a
// "startxref" whose offset lies within the file, there begins a cross-reference table ("xref"
// sections then "trailer"), and every object the table lists in use begins ("<number> <generation>
// obj") at its offset before the table. Each of these is what a cut or a gap breaks.
bool isWholePdf(std::string_view bytes);

}  // namespace common
