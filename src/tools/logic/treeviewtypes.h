// The tree view dialog's rules without its widgets: the view type a radio stands for, read from
// its name, and the radio that shows a view type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// The integer value of the name's characters after "optb_" (at most four of them), read like
// atoi(); 0 for a shorter name.
std::int32_t viewTypeOfRadio(std::string_view radioName);

// The name of the radio checked for a view type: "optb_1" to "optb_4" for 1 to 4, "optb_0" for
// any other value (a value from a damaged logbook shows as the first view but stays as it is).
std::string radioOfViewType(std::int32_t viewType);

}  // namespace tools
