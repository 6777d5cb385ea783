#include "common/langstore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/tempdir.h"

namespace {

using common::LangStore;
using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entriesOf(const LangStore& store) {
    Entries out;
    for (const LangStore::Entry& e : store.entries()) out.emplace_back(e.key, e.text);
    return out;
}

// Writes bytes as a language file and loads it into a fresh store.
LangStore loadBytes(const std::string& bytes) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Test.LNG");
    testsupport::writeFile(path, bytes);
    LangStore store;
    const LangStore::LoadResult result = LangStore::load(path, store);
    // A file without a single text leaves the (fresh, empty) store alone.
    EXPECT_EQ(result, store.empty() ? LangStore::LoadResult::Empty : LangStore::LoadResult::Loaded);
    return store;
}

LangStore storeOf(const Entries& entries) {
    LangStore store;
    for (const auto& [key, text] : entries) store.append(key, text);
    return store;
}

TEST(LangStoreTest, LinesAreSplitTrimmedAndConverted) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries expected;
    };
    const Case cases[] = {
        {"blanks around =", "KEY = text\n", {{"KEY", " text"}}},
        {"only blanks are trimmed", "  KEY  =x\n\tTAB=y\n", {{"KEY", "x"}, {"\tTAB", "y"}}},
        {"second = is text", "A=b=c\n", {{"A", "b=c"}}},
        {"nothing before =", "=text\n", {}},
        {"nothing after =", "KEY=\n", {}},
        {"no =", "just words\n\n", {}},
        // The key is tested for emptiness before it is trimmed.
        {"blank key", " =x\n", {{"", "x"}}},
        {"trailing blanks kept", "K=a  \n", {{"K", "a  "}}},
        {"newline escape", "K=a\\nb\n", {{"K", "a\r\nb"}}},
        {"tab escape", "K=a\\tb\n", {{"K", "a     b"}}},
        {"other backslashes kept", "K=a\\b\\\n", {{"K", "a\\b\\"}}},
        {"CR LF line end", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"only one CR dropped", "A=1\r\r\n", {{"A", "1\r"}}},
        {"last line without LF", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
        {"Ctrl+Z ends the file", "A=1\n\032B=2\n", {{"A", "1"}}},
        {"NUL ends the line", std::string("A=1\0x\nB=2\n", 10), {{"A", "1"}, {"B", "2"}}},
        {"code page 1250", "K=\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\n", {{"K", "žluťoučký kůň"}}},
        {"duplicates kept in order", "K=first\nK=second\n", {{"K", "first"}, {"K", "second"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(entriesOf(loadBytes(c.bytes)), c.expected) << c.name;
}

TEST(LangStoreTest, ALineLongerThan1023CharactersIsReadAsSeveralLines) {
    // 1500 characters: the first read takes 1023 of them, the rest arrives as a line of its own.
    const std::string first = "LONG_STR001=" + std::string(1023 - 12, 'a');
    const std::string second = "TAIL_STR001=" + std::string(1500 - 1023 - 12, 'b');
    const LangStore store = loadBytes(first + second + "\nNEXT_STR001=c\n");
    EXPECT_EQ(entriesOf(store), (Entries{{"LONG_STR001", std::string(1011, 'a')},
                                         {"TAIL_STR001", std::string(465, 'b')},
                                         {"NEXT_STR001", "c"}}));
    // Exactly 1023 characters and the LF still make one line.
    EXPECT_EQ(loadBytes(first + "\nB=2\n").size(), 2u);
}

TEST(LangStoreTest, KeyPrefixes) {
    struct Case {
        const char* key;
        const char* prefix;
    };
    const Case cases[] = {
        {"MAINFORM_STR268", "MAINFORM_STR"},
        {"ABCD", "A"},
        {"A_B", "A"},
        {"_AB", "AB"},
        {"ab", "ab"},
        {"'_'", "_"},
        {"\"x\"", "x"},
        {"__", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LangStore::keyPrefix(c.key), c.prefix) << c.key;
}

TEST(LangStoreTest, IndexHoldsEachPrefixOnceInOrderOfFirstAppearance) {
    const LangStore store = storeOf({{"X_STR001", "1"},
                                     {"y_str001", "2"},
                                     {"x_str002", "3"},
                                     {"__", "4"},
                                     {"Y_STR005", "5"},
                                     {"Z_TXT001", "6"}});
    ASSERT_EQ(store.index().size(), 3u);
    EXPECT_EQ(store.index()[0].prefix, "X_STR");
    EXPECT_EQ(store.index()[0].firstEntry, 0u);
    EXPECT_EQ(store.index()[1].prefix, "y_str");
    EXPECT_EQ(store.index()[1].firstEntry, 1u);
    EXPECT_EQ(store.index()[2].prefix, "Z_TXT");
    EXPECT_EQ(store.index()[2].firstEntry, 5u);
}

TEST(LangStoreTest, Lookup) {
    const LangStore store = storeOf({{"X_STR001", "x1"},
                                     {"Y_STR001", "y1"},
                                     {"X_STR002", "x2"},
                                     {"MAINFORM_STR268", "switch failed"},
                                     {"DUP_STR001", "first"},
                                     {"DUP_STR001", "second"},
                                     {"AB", "short"}});
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"X_STR002", "x2"},  // from X_STR001 past Y_STR001
        {"Y_STR001", "y1"},
        {"mainform_str268", "switch failed"},
        {"DUP_STR001", "first"},
        {"ab", "short"},
        {"X_STR003", "?X_STR003"},
        {"UNKNOWN_KEY", "?UNKNOWN_KEY"},
        {"", "?"},
    };
    for (const Case& c : cases) {
        bool walkedLimit = true;
        EXPECT_EQ(store.lookup(c.key, &walkedLimit), c.text) << c.key;
        EXPECT_FALSE(walkedLimit) << c.key;
    }
    EXPECT_EQ(LangStore().lookup("X_STR001"), "NoLangSet");
}

TEST(LangStoreTest, LookupStopsAfter50000Steps) {
    // Keys K00000.. share 50 prefixes, so the index stays small.
    const auto bigStore = [](int count) {
        LangStore store;
        for (int i = 0; i < count; ++i) {
            std::string key = std::to_string(100000 + i);
            key[0] = 'K';
            store.append(key, "t" + key);
        }
        return store;
    };
    bool walkedLimit = false;
    EXPECT_EQ(bigStore(49999).lookup("MISSING", &walkedLimit), "?MISSING");
    EXPECT_FALSE(walkedLimit);

    const LangStore big = bigStore(60000);
    EXPECT_EQ(big.lookup("MISSING", &walkedLimit), "?MISSING");
    EXPECT_TRUE(walkedLimit);
    // The index starts the walk at the key's group, so entries far down the list are found.
    EXPECT_EQ(big.lookup("k59999", &walkedLimit), "tK59999");
    EXPECT_FALSE(walkedLimit);
}

TEST(LangStoreTest, LoadKeepsTheStoreWhenTheFileIsMissingUnreadableOrEmpty) {
    testsupport::TempDir dir;
    LangStore store;
    store.append("OLD_STR001", "old");
    EXPECT_EQ(LangStore::load(dir.file("Missing.LNG"), store), LangStore::LoadResult::Missing);
    EXPECT_EQ(store.lookup("OLD_STR001"), "old");

    // A directory exists under the name but cannot be read (tests run as root, so file
    // permissions would not stop the read).
    std::filesystem::create_directory(dir.file("Czech.LNG"));
    EXPECT_EQ(LangStore::load(dir.file("Czech.LNG"), store), LangStore::LoadResult::Unreadable);
    EXPECT_EQ(store.lookup("OLD_STR001"), "old");

    // A file that loads without a single text must not replace every text in force.
    for (const char* bytes : {"", "\n\n", "no equals sign\n"}) {
        testsupport::writeFile(dir.file("Empty.LNG"), bytes);
        EXPECT_EQ(LangStore::load(dir.file("Empty.LNG"), store), LangStore::LoadResult::Empty);
        EXPECT_EQ(store.lookup("OLD_STR001"), "old");
    }
}

TEST(LangStoreTest, LanguageFilePath) {
    testsupport::TempDir dir;
    const std::string home = dir.path().string() + "/";
    struct Case {
        int language;
        const char* file;
    };
    const Case cases[] = {{0, "Czech.LNG"},  {1, "English.LNG"}, {2, "German.LNG"},
                          {3, "French.LNG"}, {4, "Spanish.LNG"}, {5, "Italiano.LNG"},
                          {6, "Czech.LNG"},  {7, "Czech.LNG"},   {-3, "Czech.LNG"}};
    for (const Case& c : cases)
        EXPECT_EQ(common::languageFilePath(home, c.language), home + c.file) << c.language;

    // Files copied from Windows may have any case.
    testsupport::writeFile(home + "ENGLISH.lng", "GREETING_STR001=Hello\n");
    EXPECT_EQ(common::languageFilePath(home, 1), home + "ENGLISH.lng");
    testsupport::writeFile(home + "English.LNG", "");
    EXPECT_EQ(common::languageFilePath(home, 1), home + "English.LNG");
}

TEST(LangStoreTest, LanguageNumbersOutsideTheListLoadCzech) {
    testsupport::TempDir dir;
    const std::string home = dir.path().string() + "/";
    testsupport::writeFile(home + "czech.lng", "GREETING_STR001=Ahoj\n");
    for (const int language : {7, -3}) {
        LangStore store;
        ASSERT_EQ(LangStore::load(common::languageFilePath(home, language), store),
                  LangStore::LoadResult::Loaded);
        EXPECT_EQ(store.lookup("GREETING_STR001"), "Ahoj") << language;
    }
}

}  // namespace
