// The one rule for the altitude the tissue model is run at, for what the diver did and for an ascent
// the tables give, from the dive's or plan's altitude, its class and the set that judged it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "deco/logic/decompression.h"

namespace {

using deco::AltitudeRange;
using deco::ModelQuestion;

TEST(ModelAltitude, EachQuestionRunsTheModelAtItsAltitude) {
    constexpr std::int32_t none = deco::altitudeNotGiven;
    const AltitudeRange low{0, 900};
    const AltitudeRange second{901, 1750};
    struct Case {
        const char* name;
        ModelQuestion question;
        std::int32_t altitude;
        std::int32_t altitudeClass;
        std::optional<AltitudeRange> set;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        // The diver: the highest altitude the dive may have been made at; the set does not matter.
        {"class 1, no altitude", ModelQuestion::Diver, none, 1, std::nullopt, 900},
        {"class 4, no altitude", ModelQuestion::Diver, none, 4, std::nullopt, 4000},
        {"neither altitude nor class", ModelQuestion::Diver, none, 0, low, std::nullopt},
        {"an altitude alone", ModelQuestion::Diver, 500, 0, std::nullopt, 500},
        {"an altitude at sea level under a set to 900 m", ModelQuestion::Diver, 0, 1, low, 0},
        {"a class above the altitude", ModelQuestion::Diver, 500, 2, second, 1750},
        {"an altitude above the class", ModelQuestion::Diver, 1200, 1, std::nullopt, 1200},
        {"below sea level", ModelQuestion::Diver, -30, 0, std::nullopt, 0},
        {"below sea level with a class", ModelQuestion::Diver, -30, 1, low, 0},
        {"above the model's range", ModelQuestion::Diver, 9000, 0, std::nullopt, 8000},
        // The tables' ascent: the upper altitude of the set, as the tables are computed.
        {"a set to 900 m for a dive at sea level", ModelQuestion::TablesAscent, 0, 0, low, 900},
        {"a set to 900 m for class 1", ModelQuestion::TablesAscent, none, 1, low, 900},
        {"the second set", ModelQuestion::TablesAscent, 1200, 0, second, 1750},
        {"below sea level under a set", ModelQuestion::TablesAscent, -30, 0, low, 900},
        {"no set: the dive's highest", ModelQuestion::TablesAscent, 500, 0, std::nullopt, 500},
        {"no set and no place", ModelQuestion::TablesAscent, none, 0, std::nullopt, std::nullopt},
        {"a set but no place", ModelQuestion::TablesAscent, none, 0, low, 900},
        {"never below the dive's own", ModelQuestion::TablesAscent, 2000, 0, low, 2000},
        {"a set above the model's range", ModelQuestion::TablesAscent, 0, 0, AltitudeRange{0, 9000}, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deco::modelAltitude(c.question, c.altitude, c.altitudeClass, c.set), c.expected);
    }
}

}  // namespace
