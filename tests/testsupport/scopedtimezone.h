// Sets the local time zone (TZ: a zone name or a POSIX rule) for one test and puts the previous one
// back afterwards.
#pragma once

#include <ctime>

#include "testsupport/scopedenv.h"

namespace testsupport {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : tz_("TZ", zone) { tzset(); }

private:
    // Members end in reverse order: TZ is put back first, then read again.
    struct ReadAgainAtTheEnd {
        ~ReadAgainAtTheEnd() { tzset(); }
    } readAgain_;
    ScopedEnv tz_;
};

}  // namespace testsupport
