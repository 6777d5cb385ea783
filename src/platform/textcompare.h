// Comparing UTF-8 texts without regard to case, the way the dive tree orders its items.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Negative, zero or positive as a sorts before, with or after b once both are folded to lower
// case (Latin letters with and without accents; other characters compare as they are).
int compareNoCase(std::string_view a, std::string_view b);

// The code points compareNoCase compares, folded: two texts' keys compared as sequences order the
// texts exactly as compareNoCase does, so a long sort folds each text once instead of at every
// comparison.
std::u32string foldNoCase(std::string_view text);

}  // namespace platform
