// The wall clock and local time, replaceable so that tests can fix "now".
#pragma once

#include <ctime>
#include <functional>

namespace platform {

std::time_t now();
// Broken-down local time of t.
std::tm localTime(std::time_t t);
// Broken-down local time of t; false when the system cannot break t into local time.
[[nodiscard]] bool toLocalTime(std::time_t t, std::tm& out);
// Tests: a clock of their own; null goes back to the system clock.
void setClock(std::function<std::time_t()> clock);
// Tests: a local-time conversion of their own (to have times without a local time); null goes
// back to the system's.
void setLocalTimeConversion(std::function<bool(std::time_t t, std::tm& out)> conversion);

}  // namespace platform
