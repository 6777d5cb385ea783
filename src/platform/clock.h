// The wall clock and local time, replaceable so that tests can fix "now".
#pragma once

#include <ctime>
#include <functional>

namespace platform {

std::time_t now();
// Broken-down local time of t.
std::tm localTime(std::time_t t);
// Tests: a clock of their own; null goes back to the system clock.
void setClock(std::function<std::time_t()> clock);

}  // namespace platform
