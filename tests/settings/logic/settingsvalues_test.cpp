// The settings page's numbers: what a box shows for a value of the program state, and what typing
// (or the page's own filling) stores back.
#include "settings/logic/settingsvalues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Shown = std::function<std::string(std::int32_t)>;
using Stored = std::function<std::int32_t(std::string_view)>;

struct Field {
    const char* name;
    Shown shown;
    Stored stored;
};

const Field autosave{"autosave", settings::AutosaveText, settings::AutosavePeriodOf};
const Field archive{"archive", settings::ArchiveText, settings::ArchivePeriodOf};
const Field slide{"slide show", settings::SlideDelayText, settings::SlideDelayOf};
const Field battery{"battery", settings::NumberText, settings::TextValue};

struct RoundTrip {
    const Field* field;
    std::int32_t state;       // the value loaded from the settings file
    const char* shown;        // what the box shows
    std::int32_t storedBack;  // what the change handler stores again
};

TEST(SettingsValues, ShownFromTheStateAndStoredBackAsShown) {
    const RoundTrip cases[] = {
        {&autosave, 90, "1", 60},  // part minutes are dropped
        {&autosave, 0, "0", 60},   // at least one minute
        {&autosave, 5940, "99", 5940},
        {&autosave, 6000, "100", 6000},  // longer than the box's two digits: kept whole
        {&autosave, -120, "-2", 60},
        {&archive, 31536000, "365", 31536000},
        {&archive, 86399, "0", 86400},
        {&archive, 86313600, "999", 86313600},
        {&archive, 2147472000, "24855", 2147472000},
        {&slide, 60000, "60", 60000},
        {&slide, 1500, "1", 1000},
        {&slide, -5000, "-5", 60000},  // a negative delay becomes a minute
        {&slide, 2147483647, "2147483", 2147483000},
        {&battery, 30, "30", 30},
        {&battery, 150, "150", 150},  // no range on the battery level
        {&battery, -1, "-1", -1},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::string(c.field->name) + " " + std::to_string(c.state));
        EXPECT_EQ(c.field->shown(c.state), c.shown);
        EXPECT_EQ(c.field->stored(c.shown), c.storedBack);
    }
}

TEST(SettingsValues, TypedTextsStoreTheirNumbers) {
    struct Typed {
        const Field* field;
        const char* text;
        std::int32_t stored;
    };
    const Typed cases[] = {
        {&autosave, "", 60},
        {&autosave, "0", 60},
        {&autosave, "99", 5940},
        {&archive, "", 86400},
        {&archive, "0", 86400},
        {&archive, "999", 86313600},
        {&slide, "", 0},
        {&slide, "0", 0},
        {&slide, "9999", 9999000},
        {&battery, "", 0},
        {&battery, " 42x", 42},
        {&battery, "+7", 7},
        {&battery, "x42", 0},
        {&battery, "-", 0},
        // Beyond 32 bits the number stops at the ends of the range, and so do the products.
        {&battery, "99999999999999999999", 2147483647},
        {&battery, "-99999999999", -2147483647 - 1},
        {&autosave, "99999999", 2147483647},
        {&archive, "24856", 2147483647},
        {&slide, "2147484", 2147483647},
        {&slide, "-99999999999", 60000},
    };
    for (const Typed& c : cases) {
        EXPECT_EQ(c.field->stored(c.text), c.stored) << c.field->name << " \"" << c.text << '"';
    }
}

TEST(SettingsValues, MemoryLoadBarTurnsRedAbove90Percent) {
    const common::Colour red{255, 0, 0}, navy{0, 0, 128};
    for (const auto& [load, colour] : {std::pair{0, navy}, {90, navy}, {91, red}, {100, red}}) {
        EXPECT_EQ(settings::MemoryLoadColour(load), colour) << load;
    }
}

}  // namespace
