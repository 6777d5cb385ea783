#include "platform/clock.h"

namespace platform {

namespace {
std::function<std::time_t()>& clockSlot() {
    static std::function<std::time_t()> slot;
    return slot;
}
}  // namespace

std::time_t now() {
    const auto& clock = clockSlot();
    return clock ? clock() : std::time(nullptr);
}

std::tm localTime(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void setClock(std::function<std::time_t()> clock) {
    clockSlot() = std::move(clock);
}

}  // namespace platform
