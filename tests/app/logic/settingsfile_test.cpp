/*
 * Runs the settings file through read, correction and the writers, against a real file in a
 * temporary program directory. Each test writes INI text straight into the file, reads language
 * and then the other settings into a MINFO for a 1024 by 768 screen, and checks the values. It
 * then saves through the separate writers and reads keys back through the same ProfileFile.
 * Covered are the defaults, values clamped or normalised, a logbook named on the command line, a
 * read-only logbook, an unwritable file and the round trip of non-ASCII and multi-line text.
 */
#include "app/logic/settingsfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/colour.h"
#include "common/programstate.h"
#include "testsupport/tempdir.h"

namespace {

// readSettings uses this size to bound the stored window position.
constexpr settingsfile::ScreenSize screen1024{1024, 768};

// Members are initialised in declaration order: programDir needs dir, and ini needs programDir, so
// reordering them would open the file from an empty or unset path.
struct Fixture {
    testsupport::TempDir dir;
    std::string programDir = dir.path().string() + "/";
    platform::ProfileFile ini = settingsfile::open(programDir);
    MINFO state;

    // Language is read before the rest; a commandLine, when given, names the logbook to use in
    // place of DATAFILE.
    void read(const std::optional<std::string>& commandLine = std::nullopt) {
        settingsfile::readLanguage(ini, state);
        settingsfile::readSettings(ini, state, programDir, screen1024, commandLine);
    }
    // The raw text lets tests check which sections and keys were written, and that an unwritable
    // file stayed byte for byte the same.
    std::string file() const { return testsupport::readFile(ini.path()); }
};

TEST(SettingsFile, MissingFileGivesEveryDefault) {
    Fixture f;
    f.read();
    const MINFO& s = f.state;
    EXPECT_EQ(s.language, -1);
    EXPECT_TRUE(s.batteryWarning);
    EXPECT_EQ(s.batteryThreshold, 30);
    EXPECT_TRUE(s.firstStart);
    EXPECT_TRUE(s.archiveEnabled);
    EXPECT_EQ(s.archivePeriod, 31536000);
    EXPECT_TRUE(s.autosaveEnabled);
    EXPECT_EQ(s.autosavePeriod, 300);
    EXPECT_FALSE(s.sendAdv);
    EXPECT_EQ(s.slideDelayMs, 60000);
    EXPECT_EQ(s.textPrintFont, "SystemFixed");
    // Without a file the logbook, deco table and archive paths are the program directory plus
    // fixed names.
    EXPECT_EQ(s.logbookPath, f.programDir + "Pelagordin.LGB");
    EXPECT_EQ(s.decoTablePath, f.programDir + "Buehlmann.DCT");
    EXPECT_EQ(s.archiveDir, f.programDir);
    EXPECT_TRUE(s.isDefaultLogbook);
    EXPECT_EQ(s.graphColours[0], (common::Colour{120, 120, 120}));
    EXPECT_EQ(s.graphColours[13], (common::Colour{0, 255, 120}));
    // Two default graph colours share a value, which the check of entries 4 and 6 keeps.
    EXPECT_EQ(s.graphColours[4], s.graphColours[6]);
}

// The section and key are lower case here but are still found, so lookups ignore case.
TEST(SettingsFile, ValuesAreReadAndCorrected) {
    struct Case {
        const char* stsWinX;
        int expectedX;
    };
    // On a screen 1024 pixels wide the window must start at least 10 pixels inside it.
    for (const Case c :
         {Case{"5000", 0}, Case{"1014", 1014}, Case{"1015", 0}, Case{"-3", 0}, Case{"12abc", 12}}) {
        Fixture f;
        testsupport::writeFile(f.ini.path(),
                               std::string("[misc]\nstswinx=") + c.stsWinX +
                                   "\nLANGUAGE=abc\nBATTERY=2\n[COLORS]\nCOLOR1=300 -1 20\nCOLOR2=7\n"
                                   "[EMAIL]\nADVTEXT=Hello; see you, divers\n");
        f.read();
        EXPECT_EQ(f.state.statusWindowX, c.expectedX) << c.stsWinX;
        // LANGUAGE=abc has no digits and reads as 0, and BATTERY=2 counts as on.
        EXPECT_EQ(f.state.language, 0) << "letters read as 0, Czech";
        EXPECT_TRUE(f.state.batteryWarning);
        // Each colour part wraps into 0 to 255, so 300 gives 300 minus 256, which is 44, and -1
        // gives 255. In COLOR2=7 the missing parts read as 0.
        EXPECT_EQ(f.state.graphColours[0], (common::Colour{44, 255, 20}));
        EXPECT_EQ(f.state.graphColours[1], (common::Colour{7, 0, 0}));
        // The text after ADVTEXT= comes back whole, semicolon and commas included.
        EXPECT_EQ(f.state.advText, "Hello; see you, divers");
    }
}

// A first save writes MISC, TRANSFER, FILES and AUTOSAVE in upper case. EMAIL and COLORS come only
// from their own writers, and the absent keys are not part of this save.
TEST(SettingsFile, FirstSaveWritesTheFourSectionsOnly) {
    Fixture f;
    f.read();
    ASSERT_TRUE(settingsfile::saveSettings(f.ini, f.state));
    const std::string text = f.file();
    for (const char* present :
         {"[MISC]", "SYSTRAY=0", "LANGUAGE=-1", "SSDELAY=60000", "[TRANSFER]", "COM=1", "[FILES]",
          "PACKDATAFILE=0", "DATAFILE=", "LENGTHARCHIVE=31536000", "[AUTOSAVE]", "PERIOD=300"}) {
        EXPECT_NE(text.find(present), std::string::npos) << present;
    }
    for (const char* absent : {"[EMAIL]", "[COLORS]", "FIRSTTIME", "SMLSTSWIN", "LASTARCHIVE"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
}

TEST(SettingsFile, FlagsAndColoursAreWrittenBackNormalised) {
    Fixture f;
    testsupport::writeFile(f.ini.path(), "[MISC]\nBATTERY=2\n[COLORS]\nCOLOR1=300 -1 20\n");
    f.read();
    ASSERT_TRUE(settingsfile::saveSettings(f.ini, f.state));
    ASSERT_TRUE(settingsfile::saveColorSettings(f.ini, f.state));
    // The flag read from 2 is saved as 1, and the wrapped colour is saved in its corrected form.
    EXPECT_EQ(f.ini.readString("MISC", "BATTERY", ""), "1");
    EXPECT_EQ(f.ini.readString("COLORS", "COLOR1", ""), "44 255 20");
    // COLORn holds graphColours[n-1], so COLOR14 is the default for entry 13.
    EXPECT_EQ(f.ini.readString("COLORS", "COLOR14", ""), "0 255 120");
}

TEST(SettingsFile, APortNoDeviceCanHaveBecomesCom1AndIsWrittenBackSo) {
    struct Case {
        const char* value;
        int expected;
    };
    for (const Case c :
         {Case{"-3", 1}, Case{"0", 1}, Case{"abc", 1}, Case{"257", 1}, Case{"256", 256}, Case{"4", 4}}) {
        Fixture f;
        testsupport::writeFile(f.ini.path(), std::string("[TRANSFER]\nCOM=") + c.value + "\n");
        f.read();
        EXPECT_EQ(f.state.comPort, c.expected) << c.value;
        ASSERT_TRUE(settingsfile::saveSettings(f.ini, f.state));
        EXPECT_EQ(f.ini.readInt("TRANSFER", "COM", 0), c.expected) << c.value;
    }
}

TEST(SettingsFile, CommandLineLogbookIsNotWrittenBack) {
    Fixture f;
    testsupport::writeFile(f.ini.path(), "[FILES]\nDATAFILE=/logs/main.LGB\nPACKDATAFILE=1\n");
    f.read(std::string("/tmp/other.LGB"));
    // The command-line logbook is used for this run but is marked as not the default.
    EXPECT_EQ(f.state.logbookPath, "/tmp/other.LGB");
    EXPECT_FALSE(f.state.isDefaultLogbook);
    f.state.packLogbook = false;
    ASSERT_TRUE(settingsfile::saveSettings(f.ini, f.state));
    // Saving leaves DATAFILE and PACKDATAFILE as the file had them, even though packLogbook was
    // turned off after reading.
    EXPECT_EQ(f.ini.readString("FILES", "DATAFILE", ""), "/logs/main.LGB");
    EXPECT_EQ(f.ini.readString("FILES", "PACKDATAFILE", ""), "1");
    EXPECT_EQ(f.ini.readString("MISC", "ENDQUESTION", ""), "1");
}

// The settings belong to the program, not to the logbook: a second program, whose logbook is
// read-only, keeps the user's settings as the first does.
TEST(SettingsFile, AReadOnlyLogbookStillHasItsSettingsWritten) {
    // Each writer succeeds with logbookReadOnly set, and the values land in MISC, EMAIL and
    // COLORS.
    Fixture f;
    testsupport::writeFile(f.ini.path(), "[MISC]\nSYSTRAY=0\n");
    f.read();
    f.state.logbookReadOnly = true;
    f.state.minimizeToTray = true;
    f.state.smtpServer = "mail.example.org";
    f.state.graphColours[0] = common::parseColor("1 2 3");
    EXPECT_TRUE(settingsfile::saveSettings(f.ini, f.state));
    EXPECT_TRUE(settingsfile::saveEmailSettings(f.ini, f.state));
    EXPECT_TRUE(settingsfile::saveColorSettings(f.ini, f.state));
    EXPECT_EQ(f.ini.readString("MISC", "SYSTRAY", ""), "1");
    EXPECT_EQ(f.ini.readString("EMAIL", "SMTPSERVER", ""), "mail.example.org");
    EXPECT_EQ(f.ini.readString("COLORS", "COLOR1", ""), "1 2 3");
}

// A settings file the user may not write: each writer says so with the reason, and the file keeps
// every key as it was (no writer leaves old and new keys mixed).
TEST(SettingsFile, AFileThatCannotBeWrittenIsReportedAndKeptWhole) {
    Fixture f;
    testsupport::writeFile(f.ini.path(), "[MISC]\nSYSTRAY=0\n");
    f.read();
    // Mode 0444 takes away write permission from everyone, so each writer below fails when it
    // opens the file.
    ASSERT_EQ(chmod(f.ini.path().c_str(), 0444), 0);
    f.state.minimizeToTray = true;
    // All seven writers are called, and each must return a false Written carrying errno EACCES.
    const settingsfile::Written results[] = {
        settingsfile::saveSettings(f.ini, f.state),       settingsfile::saveEmailSettings(f.ini, f.state),
        settingsfile::saveColorSettings(f.ini, f.state),  settingsfile::saveFirstStartDone(f.ini, 1),
        settingsfile::saveDefaultLogbook(f.ini, f.state), settingsfile::saveLastArchive(f.ini, 5),
        settingsfile::saveStatusWindow(f.ini, f.state),
    };
    for (const settingsfile::Written& written : results) {
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error, EACCES);
    }
    // The file text is compared whole, so no writer may have changed a single key.
    EXPECT_EQ(f.file(), "[MISC]\nSYSTRAY=0\n");
}

TEST(SettingsFile, EmailSettingsKeepTheirTextsAsTheyStand) {
    Fixture f;
    f.read();
    f.state.advText = "Potápění; více na webu, ahoj";
    f.state.sendAdv = true;
    ASSERT_TRUE(settingsfile::saveEmailSettings(f.ini, f.state));
    // A fresh MINFO proves the text and flag came from the file and not from state left in memory.
    MINFO again;
    settingsfile::readSettings(f.ini, again, f.programDir, screen1024, std::nullopt);
    EXPECT_EQ(again.advText, "Potápění; více na webu, ahoj");
    EXPECT_TRUE(again.sendAdv);
}

// Paths and texts with letters outside code page 1250 come back as they were saved, so the next
// start opens the same logbook; a text of several lines comes back whole.
TEST(SettingsFile, EveryCharacterAndLineOfAValueComesBack) {
    // The path names use Cyrillic and CJK letters, and advText has several lines and an empty one;
    // each must come back equal after a save and a fresh read.
    Fixture f;
    f.read();
    f.state.logbookPath = "/home/ivan/Документы/Ponory.LGB";
    f.state.archiveDir = "/home/ivan/Архив/";
    f.state.planDir = "/home/ivan/計画/";
    f.state.advText = "Pozdrav z potápění.\nВторая строка\n\nKonec";
    ASSERT_TRUE(settingsfile::saveSettings(f.ini, f.state));
    ASSERT_TRUE(settingsfile::saveEmailSettings(f.ini, f.state));
    MINFO again;
    settingsfile::readSettings(f.ini, again, f.programDir, screen1024, std::nullopt);
    EXPECT_EQ(again.logbookPath, f.state.logbookPath);
    EXPECT_EQ(again.archiveDir, f.state.archiveDir);
    EXPECT_EQ(again.planDir, f.state.planDir);
    EXPECT_EQ(again.advText, f.state.advText);
}

}  // namespace
