/*
 * Each entry point uses its test hook when one is set and the system's clock or conversion
 * otherwise; the hooks live in function-local statics, and setting an empty function restores the
 * system.
 */
#include "platform/clock.h"

namespace platform {

namespace {
std::function<std::time_t()>& clockSlot() {
    static std::function<std::time_t()> slot;
    return slot;
}
std::function<bool(std::time_t, std::tm&)>& conversionSlot() {
    static std::function<bool(std::time_t, std::tm&)> slot;
    return slot;
}
}  // namespace

std::time_t now() {
    const auto& clock = clockSlot();
    return clock ? clock() : std::time(nullptr);
}

// Always the system's conversion, never the test hook; a failure leaves the zeroed tm.
std::tm localTime(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool toLocalTime(std::time_t t, std::tm& out) {
    // Cleared first, so a failed conversion still yields a zeroed tm.
    out = std::tm{};
    const auto& conversion = conversionSlot();
    if (conversion) return conversion(t, out);
    return localtime_r(&t, &out) != nullptr;
}

void setClock(std::function<std::time_t()> clock) {
    clockSlot() = std::move(clock);
}

void setLocalTimeConversion(std::function<bool(std::time_t t, std::tm& out)> conversion) {
    conversionSlot() = std::move(conversion);
}

}  // namespace platform
