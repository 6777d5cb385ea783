/*
 * The tests fix how ProfileFile and ProfileSnapshot read and write sectioned key=value profile
 * files. Lookups match section and key names in any case, take the first matching section and the
 * first matching key, trim blanks, and give the caller's default whenever nothing matches or the
 * file can't be read. A write changes only the line it targets, or appends after the last filled
 * line of the section, or adds a new section at the end. It keeps line ends, permissions and
 * symlinks, and refuses input that would break the one-entry-per-line layout. Each test sets raw
 * bytes with writeFile, makes one call, and checks the result or the bytes from readFile.
 */
#include "platform/profilefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "testsupport/filesizelimit.h"
#include "testsupport/tempdir.h"

namespace {

using platform::ProfileFile;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The sample gathers the reading edge cases in one file: a key before any section, a repeated key
// differing only in case, separators and a second '=' inside values, a line without '=', a second
// section whose name differs only in case, and a commented-out key.
const std::string sample =
    "; settings\n"
    "Orphan=before any section\n"
    "[General]\n"
    "  Name \t=\t Alice  \n"
    "name=Bob\n"
    "Note=a;b,c ; no comment here\n"
    "Formula = x=y\n"
    "Quoted=\"kept\"\n"
    "Empty=\n"
    "no equals sign\n"
    "\n"
    "[general]\n"
    "Other=second section of the same name\n"
    "[Units]\n"
    ";Depth=ft\n"
    "Depth=m\n";

TEST(ProfileFileTest, ReadsValuesByTheProfileRules) {
    // Each row carries the whole file, so rows can test line ends and encodings as well as lookups
    // in the shared sample.
    struct Case {
        std::string bytes;
        const char* section;
        const char* key;
        const char* expected;
    };
    // The CRLF rows show that neither CR nor a lone final CR stays in the value. The indented
    // header with a trailing comment shows that blanks and text after ']' are ignored. The ""
    // section gives the default, so keys before any header can't be reached. The last row holds
    // the names in the old single-byte encoding and looks them up in UTF-8.
    const Case cases[] = {
        {sample, "GENERAL", "name", "Alice"},  // any case; first key; blanks trimmed
        {sample, "General", "Note", "a;b,c ; no comment here"},
        {sample, "General", "Formula", "x=y"},  // only the first '=' separates
        {sample, "General", "Quoted", "\"kept\""},
        {sample, "General", "Empty", ""},     // present though empty: not the default
        {sample, "General", "Other", "DEF"},  // only the first [General] counts
        {sample, "General", "no equals sign", "DEF"},
        {sample, "Units", "Depth", "m"},  // the comment line is skipped
        {sample, "Units", ";Depth", "DEF"},
        {sample, "", "Orphan", "DEF"},
        {sample, "Missing", "Name", "DEF"},
        {sample, "General", "Missing", "DEF"},
        {"[A]\r\nKey=v \r\nLast=w\r", "a", "key", "v"},
        {"[A]\r\nKey=v \r\nLast=w\r", "A", "Last", "w"},
        {"[A]\nKey=no newline at the end", "A", "Key", "no newline at the end"},
        {"  [A]  ; note\nK=1\n", "A", "K", "1"},
        {"[Pot\xE1p\xECn\xED]\nJm\xE9no=\x8Elu\x9Dou\xE8k\xFD\n", "Potápění", "Jméno", "Žluťoučký"},
    };
    TempDir dir;
    // One profile object serves every row while writeFile replaces the bytes underneath, so each
    // readString must read the file afresh; a cached copy would fail from the second row on.
    const ProfileFile profile(dir.file("sample.ini"));
    for (const Case& c : cases) {
        writeFile(profile.path(), c.bytes);
        EXPECT_EQ(profile.readString(c.section, c.key, "DEF"), c.expected) << c.section << '/' << c.key;
        // Read once for many lookups: the same answers.
        EXPECT_EQ(platform::ProfileSnapshot(profile.path()).readString(c.section, c.key, "DEF"), c.expected)
            << "snapshot " << c.section << '/' << c.key;
    }
}

TEST(ProfileFileTest, ASnapshotReadsWhatWasWrittenAndNothingFromWhatIsNoFile) {
    TempDir dir;
    const ProfileFile profile(dir.file("p.ini"));
    // The newline, backslash and '*' force the encoded form checked at the end of
    // ValuesWithLineBreaksReadBackWhole; the snapshot has to decode it.
    ASSERT_TRUE(profile.writeString("WAY", "Text", "two\nlines \\ and a *"));
    // A value nine characters over the limit is accepted on write; only reading cuts it, to
    // exactly maxValueLength.
    ASSERT_TRUE(profile.writeString("WAY", "Long", std::string(ProfileFile::maxValueLength + 9, 'x')));
    const platform::ProfileSnapshot snapshot(profile.path());
    // Blanks around the section name and a different case still find [WAY].
    EXPECT_EQ(snapshot.readString(" way ", "TEXT", "DEF"), "two\nlines \\ and a *");
    EXPECT_EQ(snapshot.readString("WAY", "Long", "DEF").size(), ProfileFile::maxValueLength);
    // A missing file, a FIFO with no writer and an endless device each give the default. The test
    // only returns if the snapshot neither waits on the pipe nor reads /dev/zero to its end.
    EXPECT_EQ(platform::ProfileSnapshot(dir.file("none.ini")).readString("WAY", "Text", "DEF"), "DEF");
    ASSERT_EQ(mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);
    EXPECT_EQ(platform::ProfileSnapshot(dir.file("pipe.ini")).readString("WAY", "Text", "DEF"), "DEF");
    EXPECT_EQ(platform::ProfileSnapshot("/dev/zero").readString("WAY", "Text", "DEF"), "DEF");
}

TEST(ProfileFileTest, MissingFileGivesTheDefault) {
    TempDir dir;
    const ProfileFile profile(dir.file("none.ini"));
    EXPECT_EQ(profile.readString("A", "K", "fallback"), "fallback");
    EXPECT_EQ(profile.readInt("A", "K", -5), -5);
}

// Blanks are skipped and digits end at the first non-digit, so " 42x" gives 42. "abc" and an empty
// value give 0, not the default, because the key is present; only the missing key E gives -1.
TEST(ProfileFileTest, ReadIntParsesLikeAtoi) {
    TempDir dir;
    const ProfileFile profile(dir.file("int.ini"));
    writeFile(profile.path(), "[N]\nA= 42x\nB=abc\nC=\nD=-7\n");
    EXPECT_EQ(profile.readInt("N", "A", -1), 42);
    EXPECT_EQ(profile.readInt("N", "B", -1), 0);
    EXPECT_EQ(profile.readInt("N", "C", -1), 0);
    EXPECT_EQ(profile.readInt("N", "D", -1), -7);
    EXPECT_EQ(profile.readInt("N", "E", -1), -1);
}

TEST(ProfileFileTest, LongValuesAreCutInCharacters) {
    TempDir dir;
    const ProfileFile profile(dir.file("long.ini"));
    // 0x9E is 'ž': the cut must count characters, not the two bytes each takes in UTF-8.
    writeFile(profile.path(), "[A]\nK=" + std::string(9000, '\x9E') + "\n");
    // The expected text has maxValueLength characters but twice that many bytes, so a cut counted
    // in bytes would give half the characters and fail here.
    std::string expected;
    for (std::size_t i = 0; i < ProfileFile::maxValueLength; ++i) expected += "ž";
    EXPECT_EQ(profile.readString("A", "K", ""), expected);
}

TEST(ProfileFileTest, WritesKeepEverythingElseAsItWas) {
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Replacing drops the old line whole, including its indentation, the blanks around '=' and the
    // trailing "; tail", and writes the key as the caller spelled it, while the header keeps its
    // case. Blank lines before the next section stay after an appended entry. A final line without
    // a line end gets one before new text. A file in CRLF gets CRLF on new lines. A value keeps
    // its leading blank and separators as given.
    const Case cases[] = {
        {"replace in place", "; c\n[A]\nx=1\n  key = old ; tail\ny=2\n\n[B]\nKey=b\n", "a", "KEY", "new",
         "; c\n[A]\nx=1\nKEY=new\ny=2\n\n[B]\nKey=b\n"},
        {"append after the last filled line", "[A]\nx=1\n\n\n[B]\ny=2\n", "A", "New", "v",
         "[A]\nx=1\nNew=v\n\n\n[B]\ny=2\n"},
        {"only the first matching section", "[A]\nx=1\n[a]\nk=old\n", "A", "k", "new",
         "[A]\nx=1\nk=new\n[a]\nk=old\n"},
        {"header without line end", "[A]", "A", "K", "v", "[A]\nK=v\n"},
        {"missing section", "[A]\nx=1\n", "B", "K", "v", "[A]\nx=1\n[B]\nK=v\n"},
        {"missing section, no final line end", "[A]\nx=1", "B", "K", "v", "[A]\nx=1\n[B]\nK=v\n"},
        {"empty file", "", "A", "K", "v", "[A]\nK=v\n"},
        {"value with separators", "[A]\n", "A", "K", " a;b,c=d", "[A]\nK= a;b,c=d\n"},
        {"CRLF replace", "[A]\r\nx=1\r\ny=2\r\n", "A", "x", "3", "[A]\r\nx=3\r\ny=2\r\n"},
        {"CRLF append", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n"},
        {"CRLF new section", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    };
    TempDir dir;
    const ProfileFile profile(dir.file("write.ini"));
    for (const Case& c : cases) {
        // Each case sets the file first, so no case depends on what the one before left.
        writeFile(profile.path(), c.before);
        EXPECT_TRUE(profile.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(readFile(profile.path()), c.after) << c.what;
    }
}

TEST(ProfileFileTest, WriteCreatesAMissingFile) {
    TempDir dir;
    const ProfileFile profile(dir.file("new.ini"));
    ASSERT_TRUE(profile.writeString("Section", "Key", "value"));
    // A file made from nothing uses LF line ends.
    EXPECT_EQ(readFile(profile.path()), "[Section]\nKey=value\n");
}

// A path with letters outside code page 1250 must come back as it was written: the next start
// opens the logbook it names.
TEST(ProfileFileTest, StoresUtf8OnDiskAndKeepsEveryCharacter) {
    TempDir dir;
    const ProfileFile profile(dir.file("utf8.ini"));
    // Cyrillic, CJK and an emoji lie outside the old single-byte encoding; they must be written as
    // UTF-8 bytes unchanged.
    const std::string path = "/home/ivan/Документы/Ponory 日本 😀.LGB";
    ASSERT_TRUE(profile.writeString("Potápění", "DATAFILE", path));
    EXPECT_EQ(readFile(profile.path()), "[Potápění]\nDATAFILE=" + path + "\n");
    // The section and key differ from the written ones only in the case of their first letter.
    EXPECT_EQ(profile.readString("potápění", "datafile", ""), path);
}

// Files written before profiles became UTF-8 hold code page 1250; they still read, and the next
// write turns the whole file into UTF-8 without losing the other entries.
TEST(ProfileFileTest, ReadsAndRewritesOldCodePage1250Files) {
    TempDir dir;
    const ProfileFile profile(dir.file("czech.ini"));
    writeFile(profile.path(), "[Pot\xE1p\xECn\xED]\nK\xF9\xF2=\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\n");
    EXPECT_EQ(profile.readString("Potápění", "Kůň", ""), "Žluťoučký kůň");
    ASSERT_TRUE(profile.writeString("Potápění", "Nový", "ď"));
    // Writing one new key re-encodes the old entry too, and the file is now pure UTF-8.
    EXPECT_EQ(readFile(profile.path()), "[Potápění]\nKůň=Žluťoučký kůň\nNový=ď\n");
    // The re-encoded file reads back the same text, so bytes that are already UTF-8 are not
    // converted a second time.
    EXPECT_EQ(profile.readString("Potápění", "Kůň", ""), "Žluťoučký kůň");
}

TEST(ProfileFileTest, ValuesWithLineBreaksReadBackWhole) {
    TempDir dir;
    const ProfileFile profile(dir.file("lines.ini"));
    writeFile(profile.path(), "[A]\nBefore=1\n[B]\nAfter=2\n");
    // The list includes CRLF, a value that is only a line break, a literal backslash-n, and values
    // that begin with the backslash-star marker themselves; each must read back unchanged.
    const char* const values[] = {
        "two\nlines", "CR LF\r\nline\r\n", "\n", "back\\slash\nand \\n literally", "\\*looks escaped",
        "\\*",        "C:\\Dive\\Logs\\",
    };
    for (const char* value : values) {
        ASSERT_TRUE(profile.writeString("A", "Text", value)) << value;
        EXPECT_EQ(profile.readString("A", "Text", "DEF"), value) << value;
        // Each rewrite of [A] must leave the entries before it and in the next section intact.
        EXPECT_EQ(profile.readString("A", "Before", ""), "1");
        EXPECT_EQ(profile.readString("B", "After", ""), "2");
    }
    // The file keeps one line per entry, and a plain path is stored as it stands.
    EXPECT_EQ(readFile(profile.path()), "[A]\nBefore=1\nText=C:\\Dive\\Logs\\\n[B]\nAfter=2\n");
    ASSERT_TRUE(profile.writeString("A", "Text", "a\nb"));
    // Only a value that needs it gets the "\*" prefix, with its line break stored as "\n". A plain
    // path with backslashes is stored as it stands.
    EXPECT_EQ(readFile(profile.path()), "[A]\nBefore=1\nText=\\*a\\nb\n[B]\nAfter=2\n");
}

TEST(ProfileFileTest, FailedWritesLeaveTheFileAlone) {
    TempDir dir;
    // A missing folder fails the write and is not created on the way.
    EXPECT_FALSE(ProfileFile(dir.file("no-such-folder/x.ini")).writeString("A", "K", "v"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-folder")));

    // A line break in a key would turn the entry into extra lines of the file.
    const ProfileFile profile(dir.file("kept.ini"));
    writeFile(profile.path(), "[A]\nK=old\n");
    // A line break in the key or section, an '=' in the key and a value that is not valid UTF-8
    // are each refused before the file is touched.
    EXPECT_FALSE(profile.writeString("A", "K\nX", "v"));
    EXPECT_FALSE(profile.writeString("A\n", "K", "v"));
    EXPECT_FALSE(profile.writeString("A", "K=", "v"));
    EXPECT_FALSE(profile.writeString("A", "K", "not UTF-8 \xFF"));
    EXPECT_EQ(readFile(profile.path()), "[A]\nK=old\n");
}

// Many keys in one rewrite: all of them, or none, with the reason of the failure.
TEST(ProfileFileTest, EntriesAreWrittenTogetherOrNotAtAll) {
    TempDir dir;
    const ProfileFile profile(dir.file("keys.ini"));
    writeFile(profile.path(), "[A]\nK=old\n");
    // Entries are grouped by section, so M=3 lands in [A] though it comes after the [B] entry. The
    // result is 0 on success, else an errno code.
    EXPECT_EQ(profile.writeEntries({{"A", "K", "new"}, {"B", "L", "2"}, {"A", "M", "3"}}), 0);
    EXPECT_EQ(readFile(profile.path()), "[A]\nK=new\nM=3\n[B]\nL=2\n");

    // One bad key makes the whole call fail with EINVAL, and the valid entry beside it is not
    // written either.
    EXPECT_EQ(profile.writeEntries({{"A", "K", "newer"}, {"A", "K=", "v"}}), EINVAL);
    EXPECT_EQ(readFile(profile.path()), "[A]\nK=new\nM=3\n[B]\nL=2\n")
        << "the good entry is not written alone";
    EXPECT_EQ(ProfileFile(dir.file("no-such-folder/x.ini")).writeEntries({{"A", "K", "v"}}), ENOENT);
}

TEST(ProfileFileTest, WriteErrorKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const ProfileFile profile(dir.file("full.ini"));
    writeFile(profile.path(), "[A]\nK=old\n");
    // A file size limit makes the temporary file's write fail part way (even for root).
    bool written = true;
    {
        // The 4096-byte limit is below the 8000-byte value, so the temporary file's write fails
        // midway.
        const testsupport::ScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        written = profile.writeString("A", "K", std::string(8000, 'x'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(profile.path()), "[A]\nK=old\n");
    // Only the original file remains: the failed temporary was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ProfileFileTest, WriteKeepsPermissionsAndSymlinks) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    writeFile(real, "[A]\nK=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, link);

    // The write goes through the link to its target, so the link stays a link and the target keeps
    // its 0640 mode.
    ASSERT_TRUE(ProfileFile(link).writeString("A", "K", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(real), "[A]\nK=2\n");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
