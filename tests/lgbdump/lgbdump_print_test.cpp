// lgbdump --print: the logbook print command without a window, into a PDF on A4 or Letter paper,
// in the language of the program directory; a refused logbook says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/pdfwords.h"
#include "testsupport/smalltmpfs.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;
using testsupport::ToolErrors;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int pdfPages(const std::string& path) {
    const std::string bytes = readAll(path);
    int pages = 0;
    for (const char* mark : {"/Type /Page\n", "/Type /Page\r", "/Type /Page "}) {
        for (std::size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1))
            ++pages;
    }
    return pages;
}

int diveCount(const std::string& out) {
    const std::size_t at = out.find("dives=");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

class PrintVerb : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(home.file("Pelagordin.INI")) << "[MISC]\nLANGUAGE=1\n";
        home.installLanguageFiles(PELAGORDIN_LNG_DIR);
        std::filesystem::copy_file(
            std::string(PELAGORDIN_SOURCE_DIR) + "/tests/fuzz/seeds/logbook/aladin-packed.LGB", logbook);
    }
    testsupport::ProgramHome home;
    std::string logbook = home.file("Aladin.LGB");
};

TEST_F(PrintVerb, EachLayoutPrintsTheShownDivesOnTheChosenPaper) {
    const std::string full = home.file("full.pdf");
    const testsupport::ToolRun all =
        lgbdump("--print " + logbook + " --layout full " + full, ToolErrors::Dropped);
    ASSERT_EQ(all.status, 0) << all.out;
    EXPECT_NE(all.out.find("outcome=printed"), std::string::npos) << all.out;
    const int dives = diveCount(all.out);
    ASSERT_GT(dives, 1);
    EXPECT_EQ(pdfPages(full), dives) << "one page a dive";
    EXPECT_NE(readAll(full).find("595"), std::string::npos) << "A4 is 595 points wide";

    const std::string two = home.file("two.pdf");
    const testsupport::ToolRun range = lgbdump(
        "--print " + logbook + " --layout datatrak --dives 0-1 --paper letter " + two, ToolErrors::Dropped);
    ASSERT_EQ(range.status, 0) << range.out;
    EXPECT_EQ(diveCount(range.out), 2);
    EXPECT_EQ(pdfPages(two), 2);
    EXPECT_NE(readAll(two).find("612"), std::string::npos) << "Letter is 612 points wide";

    const std::string list = home.file("list.pdf");
    const testsupport::ToolRun listed =
        lgbdump("--print " + logbook + " --layout list --dives 0-0 " + list, ToolErrors::Dropped);
    ASSERT_EQ(listed.status, 0) << listed.out;
    EXPECT_EQ(diveCount(listed.out), dives) << "the list takes every shown dive";
    EXPECT_EQ(pdfPages(list), 1);
}

TEST_F(PrintVerb, ARefusedLogbookSaysWhyAndWrongArgumentsShowTheUsage) {
    testsupport::writeFile(home.file("junk.LGB"), "not a logbook at all");
    const testsupport::ToolRun refused = lgbdump(
        "--print " + home.file("junk.LGB") + " --layout full " + home.file("x.pdf"), ToolErrors::Dropped);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out.rfind("refused=", 0), 0u) << refused.out;
    EXPECT_GT(refused.out.size(), std::string("refused=\n").size()) << "a message key";
    EXPECT_FALSE(std::filesystem::exists(home.file("x.pdf")));

    for (const char* args :
         {" --layout wide ", " --layout full --dives 3-1 ", " --layout full --paper a5 "}) {
        EXPECT_EQ(lgbdump("--print " + logbook + args + home.file("y.pdf"), ToolErrors::Dropped).status, 64)
            << args;
    }
}

// The decompression page printed without a window is the page as it shows with the logbook's
// dives: the second of two dives an hour apart is repetitive, and its paper says so with the
// cabin wait of 18 h.
TEST_F(PrintVerb, TheDecompressionLayoutKnowsTheDivesBefore) {
    std::ofstream(home.file("Pelagordin.INI"))
        << "[MISC]\nLANGUAGE=1\n[FILES]\nTABLEFILE=" << PELAGORDIN_SOURCE_DIR
        << "/tests/fuzz/seeds/decotables/small.dct\n";
    logbook::LogbookHeader header;
    header.logbookId = logbook::makeLogbookId();
    logbook::DiveList dives;
    for (const std::uint32_t start : {1100000000u, 1100000000u + 2400 + 3600}) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->altitude = 0;  // the seed's set covers 0 - 700 m
        d->altitudeClass = 1;
        d->maxDepth = 18.0;
        d->diveLength = 2400;
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    const std::string two = home.file("two.LGB");
    ASSERT_EQ(logbook::saveLogbook(two, header, dives, false, report), logbook::SaveOk);
    const std::string pdf = home.file("deco.pdf");
    const testsupport::ToolRun run =
        lgbdump("--print " + two + " --layout deco --dives 1-1 " + pdf, ToolErrors::Dropped);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<testsupport::PdfPage> pages = testsupport::pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    std::string words;
    for (const testsupport::PdfWord& w : pages[0].words) words += w.text + " ";
    EXPECT_NE(words.find("Repetitive dive"), std::string::npos) << words;
    EXPECT_NE(words.find("18:00"), std::string::npos) << words;
    EXPECT_EQ(words.find("12:00"), std::string::npos) << words;
}

// The test tool run as a user who is not root (root writes any folder): the prefix of its shell.
std::string asNobody(const std::string& environment = {}) {
    return environment + " setpriv --reuid=nobody --regid=nogroup --clear-groups ";
}

// The names in a folder.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// A disk that fills while the job writes its file, with room for all but the last part of it (a
// failure the toolkit tells of at no later page) or about half: the job fails and says the reason,
// and the earlier printout of that name stays as it was, with nothing left beside it.
TEST_F(PrintVerb, AFileCutShortByAFullDiskNeverReplacesTheEarlierOneAndSaysWhy) {
    testsupport::SmallTmpfs disk(8192);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: needs root";
    const std::string pdf = disk.file("logbook.pdf");
    const testsupport::ToolRun first =
        lgbdump("--print " + logbook + " --layout full " + pdf, ToolErrors::Dropped);
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string earlier = readAll(pdf);
    ASSERT_GT(earlier.size(), 3u * 4096u);
    const unsigned long long pages = (earlier.size() - 1) / 4096;
    for (const unsigned long long room : {pages * 4096, pages / 2 * 4096}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(disk.leaveRoom(room));
        const testsupport::ToolRun run =
            lgbdump("--print " + logbook + " --layout full " + pdf, ToolErrors::Dropped);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(testsupport::hasLine(run.out, "outcome=failed")) << run.out;
        EXPECT_TRUE(testsupport::hasLine(run.out, std::string("error=") + std::strerror(ENOSPC))) << run.out;
        EXPECT_TRUE(readAll(pdf) == earlier) << "the earlier printout as it was";
        EXPECT_EQ(namesIn(disk.file("")), (std::set<std::string>{"filler", "logbook.pdf"}));
        std::filesystem::remove(disk.file("filler"));
    }
}

// A printout over the user's own file in a folder that takes no new file (a shared folder) is
// made whole in the temporary folder first: a full temporary folder cuts it short, and the short
// file is never written over the earlier one. Run as a user who is not root.
TEST_F(PrintVerb, AFullTemporaryFolderNeverWritesAShortFileOverTheEarlierOne) {
    testsupport::SmallTmpfs temporary(8192);
    if (!temporary.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: needs root";
    testsupport::TempDir runtime;
    ASSERT_EQ(chmod(runtime.path().c_str(), 01777), 0);
    ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
    const std::string folder = home.file("out");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string pdf = folder + "/logbook.pdf";
    ASSERT_EQ(lgbdump("--print " + logbook + " --layout full " + pdf, ToolErrors::Dropped).status, 0);
    ASSERT_EQ(chmod(pdf.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string prefix =
        asNobody("TMPDIR=" + temporary.file("") + " XDG_RUNTIME_DIR=" + runtime.path().string());
    const testsupport::ToolRun whole =
        lgbdump("--print " + logbook + " --layout full " + pdf, ToolErrors::Dropped, prefix);
    ASSERT_EQ(whole.status, 0) << "with room the file is written in place: " << whole.out;
    const std::string earlier = readAll(pdf);
    ASSERT_GT(earlier.size(), 3u * 4096u);

    ASSERT_TRUE(temporary.leaveRoom((earlier.size() - 1) / 4096 * 4096));
    const testsupport::ToolRun run =
        lgbdump("--print " + logbook + " --layout full " + pdf, ToolErrors::Dropped, prefix);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(testsupport::hasLine(run.out, std::string("error=") + std::strerror(ENOSPC))) << run.out;
    EXPECT_TRUE(readAll(pdf) == earlier) << "the earlier printout as it was";
    for (const std::string& name : namesIn(temporary.file("")))
        EXPECT_EQ(name.find("logbook.pdf"), std::string::npos) << "the short file is gone: " << name;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// A link another user planted in a shared sticky folder (as /tmp), leading to the printing user's
// own file elsewhere, is refused, as the kernel's rule for such folders refuses it, whatever the
// machine's setting: for a user who is not root and for root alike. The user's file keeps its
// words; the link stays a link.
TEST_F(PrintVerb, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
    ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
    testsupport::TempDir runtime;
    ASSERT_EQ(chmod(runtime.path().c_str(), 01777), 0);
    const std::string shared = home.file("shared");
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string own = home.file("own");
    ASSERT_TRUE(std::filesystem::create_directory(own));
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    const std::string notes = own + "/notes.txt";
    testsupport::writeFile(notes, "the user's own words");
    ASSERT_EQ(chown(notes.c_str(), 65534, 65534), 0);
    const std::string planted = shared + "/logbook.pdf";
    ASSERT_EQ(symlink(notes.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), 4242, 4242), 0);

    for (const std::string& prefix :
         {asNobody("XDG_RUNTIME_DIR=" + runtime.path().string()), std::string()}) {
        SCOPED_TRACE(prefix.empty() ? "root" : "nobody");
        const testsupport::ToolRun run =
            lgbdump("--print " + logbook + " --layout full " + planted, ToolErrors::Dropped, prefix);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(testsupport::hasLine(run.out, std::string("error=") + std::strerror(EACCES))) << run.out;
        EXPECT_EQ(testsupport::readFile(notes), "the user's own words");
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
        EXPECT_EQ(namesIn(own), std::set<std::string>{"notes.txt"});
    }
}

}  // namespace
