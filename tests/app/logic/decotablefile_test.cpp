/*
 * Checks that decoflow::readTables turns each kind of unusable deco-table file into a failure that
 * carries a text key and a formatted message, and that it leaves the caller's tables untouched. A
 * good file is read first to give a baseline with one set. Each case then reads into a copy of
 * that baseline.
 */
#include "app/logic/decotablefile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/decotabletext.h"
#include "testsupport/maptexts.h"
#include "testsupport/tempdir.h"

namespace {

// A file that cannot be used leaves the tables in use as they were, and the message names the file
// and why.
TEST(WindowDecoTables, AFileThatCannotBeUsedIsToldAndKeepsTheTablesInUse) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("good.dct"), testsupport::smallDecoSet());
    testsupport::writeFile(dir.file("empty.dct"), "no tables here\n");
    // The appended *LINE record carries an oversized number, so this file fails part way through
    // rather than at its start.
    testsupport::writeFile(dir.file("bad.dct"),
                           testsupport::smallDecoSet() + "*SETFOR 901 1750 1 A\n*LINE 12 99999999999 A 0\n");
    // A directory with a table file's name exists but cannot be read as one, which gives the
    // unreadable case.
    std::filesystem::create_directory(dir.file("folder.dct"));
    testsupport::MapTexts texts;
    texts.texts = {{"MAINFORM_STR176", "missing %s"},
                   {"MAINFORM_STR177", "unreadable %s"},
                   {"MAINFORM_STR181", "no set in %s"},
                   {"MAINFORM_STR182", "%s line %ld"}};

    deco::DecoTables inUse;
    ASSERT_FALSE(decoflow::readTables(dir.file("good.dct"), inUse, texts));
    ASSERT_EQ(inUse.sets.size(), 1u);

    const struct Case {
        const char* file;
        const char* key;
        std::string textStart;
    } cases[] = {
        {"none.dct", "MAINFORM_STR176", "missing " + dir.file("none.dct")},
        {"empty.dct", "MAINFORM_STR181", "no set in " + dir.file("empty.dct")},
        {"bad.dct", "MAINFORM_STR182", dir.file("bad.dct") + " line 13"},
        {"folder.dct", "MAINFORM_STR177", "unreadable " + dir.file("folder.dct") + "\n\n"},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so after a failed read it can be compared against the
        // untouched baseline.
        deco::DecoTables tables = inUse;
        const auto failure = decoflow::readTables(dir.file(c.file), tables, texts);
        ASSERT_TRUE(failure) << c.file;
        EXPECT_STREQ(failure->textKey, c.key);
        // Only the start of the text is compared, because the formatted message may run on past
        // the file name or line number.
        EXPECT_EQ(failure->text.substr(0, c.textStart.size()), c.textStart) << c.file;
        EXPECT_EQ(tables.sets.size(), inUse.sets.size()) << c.file;
    }
}

}  // namespace
