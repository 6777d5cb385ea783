// Comparing UTF-8 texts without regard to case, the way the dive tree orders its items.
#pragma once

#include <string_view>

namespace platform {

// Negative, zero or positive as a sorts before, with or after b once both are folded to lower
// case (Latin letters with and without accents; other characters compare as they are).
int compareNoCase(std::string_view a, std::string_view b);

}  // namespace platform
