#include "app/logic/openlogbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
        {dir.file("dives.lgb"), K::New, dir.file("dives.lgb"), logbook::LoadOk},  // another file
        {dir.file("Dives"), K::New, dir.file("Dives.LGB"), logbook::LoadOk},
        {dir.file("Other"), K::Existing, dir.file("Other.LGB"), logbook::LoadOk},
        {dir.file("Junk.lgb"), K::Refused, dir.file("Junk.lgb"), logbook::LoadNotALogbook},
        {dir.file("Fresh.lgb"), K::New, dir.file("Fresh.lgb"), logbook::LoadOk},
        {dir.file("Notes"), K::New, dir.file("Notes.LGB"),
         logbook::LoadOk},  // the file without ".LGB" is not read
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

// The open logbook is known by its file: a name differing only in case is another logbook, while
// another way to the same file (a link, "..") is the open one.
TEST(OpenLogbook, TheOpenLogbookIsKnownByItsFileNotItsName) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    fs::create_directories(dir.file("sub"));
    const std::string open = dir.file("A.LGB");
    for (const char* name : {"A.LGB", "a.lgb"}) {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(dir.file(name), header, dives, false, report), logbook::SaveOk);
    }
    fs::create_symlink(open, dir.file("Link.LGB"));
    fs::create_hard_link(open, dir.file("Hard.LGB"));

    using K = openlogbook::Choice;
    for (const std::string& same :
         {open, dir.file("sub/../A.LGB"), dir.file("Link.LGB"), dir.file("Hard.LGB")}) {
        EXPECT_EQ(openlogbook::choose(same, open).kind, K::OpenAlready) << same;
    }
    const openlogbook::Choice other = openlogbook::choose(dir.file("a.lgb"), open);
    EXPECT_EQ(other.kind, K::Existing);
    EXPECT_EQ(other.path, dir.file("a.lgb"));

    // A logbook that has no file yet is known by its path.
    const std::string fresh = dir.file("New.LGB");
    EXPECT_EQ(openlogbook::choose(dir.file("sub/../New.LGB"), fresh).kind, K::OpenAlready);
    EXPECT_EQ(openlogbook::choose(dir.file("new.lgb"), fresh).kind, K::New);
    EXPECT_EQ(openlogbook::choose(open, fresh).kind, K::Existing);
}

// The command line: the usage wherever it is asked for, an option the program does not know,
// and the logbook's name, which never starts with "-" unless it follows "--"; a second name is
// refused as an unknown option is.
TEST(OpenLogbook, TheCommandLineNamesALogbookOrAsksForTheUsage) {
    using openlogbook::Arguments;
    struct Case {
        std::vector<std::string> arguments;
        Arguments::Kind kind;
        std::string value;
    };
    const Case cases[] = {
        {{}, Arguments::Run, ""},
        {{"newdiver"}, Arguments::Run, "newdiver"},
        {{"a.LGB", "b.LGB"}, Arguments::TooManyNames, "b.LGB"},
        {{"my", "dives.LGB"}, Arguments::TooManyNames, "dives.LGB"},
        {{"a.LGB", "b.LGB", "c.LGB"}, Arguments::TooManyNames, "b.LGB"},
        {{"--", "-a", "-b"}, Arguments::TooManyNames, "-b"},
        {{"a.LGB", "b.LGB", "--help"}, Arguments::Help, ""},
        {{"a.LGB", "-x", "b.LGB"}, Arguments::UnknownOption, "-x"},
        {{"a.LGB", "b.LGB", "-x"}, Arguments::TooManyNames, "b.LGB"},
        {{"--help"}, Arguments::Help, ""},
        {{"-h"}, Arguments::Help, ""},
        {{"newdiver", "--help"}, Arguments::Help, ""},
        {{"-x", "-h"}, Arguments::Help, ""},
        {{"-x"}, Arguments::UnknownOption, "-x"},
        {{"--version", "newdiver"}, Arguments::UnknownOption, "--version"},
        {{"newdiver", "-q"}, Arguments::UnknownOption, "-q"},
        {{"--", "--help"}, Arguments::Run, "--help"},
        {{"--", "-dives.LGB"}, Arguments::Run, "-dives.LGB"},
        {{"-"}, Arguments::Run, "-"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        const Arguments read = openlogbook::readArguments(c.arguments);
        EXPECT_EQ(read.kind, c.kind) << shown;
        EXPECT_EQ(read.value, c.value) << shown;
    }
    const std::string usage = openlogbook::usageText("Pelagordin");
    EXPECT_EQ(usage.rfind("Usage: Pelagordin [LOGBOOK]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("--help"), std::string::npos);
    EXPECT_NE(usage.find("this run only"), std::string::npos);
}

// The window system's own options are not the program's: taken out before the arguments are
// judged, with their values, so that a refusal needs no display and "-platform offscreen" is no
// unknown option.
TEST(OpenLogbook, TheWindowSystemsOptionsAreLeftOutBeforeTheArgumentsAreJudged) {
    using Words = std::vector<std::string>;
    struct Case {
        Words arguments;
        Words left;
    };
    const Case cases[] = {
        {{"-platform", "offscreen", "a.LGB"}, {"a.LGB"}},
        {{"--platform", "xcb", "-x"}, {"-x"}},
        {{"-style=fusion", "-reverse", "a.LGB", "b.LGB"}, {"a.LGB", "b.LGB"}},
        {{"-display", ":1", "--help"}, {"--help"}},
        {{"-reverse=1"}, {"-reverse=1"}},
        {{"--", "-platform", "x"}, {"--", "-platform", "x"}},
        {{"-q", "-platformx"}, {"-q", "-platformx"}},
        {{"-platform"}, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        EXPECT_EQ(openlogbook::withoutWindowSystemOptions(c.arguments), c.left) << shown;
    }
}

}  // namespace
