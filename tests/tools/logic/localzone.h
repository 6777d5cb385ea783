// Runs a test in a fixed time zone (a POSIX rule, no zone files needed) and puts the caller's
// zone back afterwards.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace toolstest {

class LocalZone {
public:
    explicit LocalZone(const char* rule) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~LocalZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// Seconds since 1970 of a local calendar time.
inline std::uint32_t localTime(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&t));
}

}  // namespace toolstest
