/*
 * Checks how openlogbook::choose sorts a name picked by the user against the logbook already open,
 * and which text key refusalKey gives for a load failure. A name without the ".LGB" extension in
 * any case gets ".LGB" added before the file is looked at. A name equal to the open one ignoring
 * case is OpenAlready with an empty path. Otherwise a missing file is New, a file that loads is
 * Existing, and one that fails to load is Refused, with the load result given.
 */
#include "app/openlogbook.h"

#include <gtest/gtest.h>

#include "logbook/divelist.h"
#include "logbook/diverecord.h"
#include "logbook/logbookfile.h"
#include "testsupport/tempdir.h"

namespace {

TEST(OpenLogbook, TheChosenNameIsCompletedComparedAndChecked) {
    testsupport::TempDir dir;
    const std::string open = dir.file("Dives.LGB");
    {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(dir.file("Other.LGB"), header, dives, false, report), logbook::SaveOk);
    }
    testsupport::writeFile(dir.file("Junk.lgb"), "not a logbook at all");
    testsupport::writeFile(dir.file("Notes"), "no extension, but a file");

    struct Case {
        std::string chosen;
        openlogbook::Choice::Kind kind;
        std::string path;
        logbook::LoadResult refusal;
    };
    using K = openlogbook::Choice;
    const Case cases[] = {
        {open, K::OpenAlready, "", logbook::LoadOk},
        {dir.file("dives.lgb"), K::OpenAlready, "", logbook::LoadOk},  // the same name in other case
        {dir.file("Dives"), K::New, dir.file("Dives.LGB"), logbook::LoadOk},
        {dir.file("Other"), K::Existing, dir.file("Other.LGB"), logbook::LoadOk},
        {dir.file("Junk.lgb"), K::Refused, dir.file("Junk.lgb"), logbook::LoadNotALogbook},
        {dir.file("Fresh.lgb"), K::New, dir.file("Fresh.lgb"), logbook::LoadOk},
        {dir.file("Notes"), K::New, dir.file("Notes.LGB"), logbook::LoadOk},  // the file without ".LGB" is not read
    };
    for (const Case& c : cases) {
        const openlogbook::Choice choice = openlogbook::choose(c.chosen, open);
        EXPECT_EQ(choice.kind, c.kind) << c.chosen;
        EXPECT_EQ(choice.path, c.path) << c.chosen;
        EXPECT_EQ(choice.refusal, c.refusal) << c.chosen;
    }
    EXPECT_EQ(openlogbook::refusalKey(logbook::LoadNewerFormat), std::string("SOUND_STR005"));
    EXPECT_EQ(openlogbook::refusalKey(logbook::LoadCannotOpen), std::string("SOUND_STR003"));
}

}  // namespace
