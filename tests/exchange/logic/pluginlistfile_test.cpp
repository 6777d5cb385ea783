// The plug-in list: DECOCMP.INI read and written, values split and quoted, the scan of numbered
// module files, and the list's own rules (one entry per id).
#include "exchange/logic/pluginlistfile.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/logic/pluginmodule.h"
#include "platform/endsignals.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string fakes = FAKE_PLUGIN_DIR;

// A limit that a loaded machine under the sanitizers never reaches, for modules that answer or
// end: those are classed by how their child ended, whatever time it took.
constexpr int roomMs = 120000;

exchange::ModuleId readIdWithRoom(const std::string& path) {
    return exchange::readDownloadIdWithin(path, roomMs);
}

std::vector<exchange::ModuleId> readIdsWithRoom(const std::vector<std::string>& paths) {
    return exchange::readDownloadIdsWithin(paths, roomMs);
}

std::string nameOf(int id) {
    return "computer " + std::to_string(id);
}

// Module ids by path, standing in for loading the modules.
struct Modules {
    std::map<std::string, int> ids;
    exchange::PluginIdReader reader() const {
        return [this](const std::string& path) -> std::optional<int> {
            const auto it = ids.find(path);
            if (it == ids.end()) return std::nullopt;
            return it->second;
        };
    }
};

std::vector<std::string> names(const common::PluginList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries())
        out.push_back(e.displayName + "|" + std::to_string(e.downloadId) + "|" + e.modulePath);
    return out;
}

TEST(PluginValue, SplitsAtSemicolonsOutsideQuotes) {
    struct Case {
        std::string value;
        std::vector<std::string> parts;
    };
    for (const Case& c : std::vector<Case>{
             {"2000;Uwatec Aladin;/opt/p/KOMX1.DLL", {"2000", "Uwatec Aladin", "/opt/p/KOMX1.DLL"}},
             {"2000;;/x", {"2000", "/x"}},
             {"2000;a;b;c", {"2000", "a", "b", "c"}},
             {"1;\"a;b\";'c\\'d'", {"1", "a;b", "c'd"}},
             {"1;\"it's\";'say \"hi\"'", {"1", "it's", "say \"hi\""}},
             {"1;\"back\\\\slash\";x\\y", {"1", "back\\slash", "x\\y"}},
             {"1;\"unterminated;x", {"1", "unterminated;x"}},
             {"", {}},
             {";;;", {}},
         }) {
        EXPECT_EQ(exchange::splitPluginValue(c.value), c.parts) << c.value;
    }
}

TEST(PluginValue, NamesAndPathsReadBackAsWritten) {
    for (const std::string& name :
         {std::string("Uwatec Aladin"), std::string("A;B"), std::string("Joe's \"best\""),
          std::string(" padded "), std::string("back\\slash;"), std::string("'"), std::string("\"")}) {
        const common::PluginEntry e{name, 2000, "/opt/my;plug'ins/KOMX1.DLL"};
        const std::vector<std::string> parts = exchange::splitPluginValue(exchange::pluginValue(e));
        ASSERT_EQ(parts.size(), 3u) << exchange::pluginValue(e);
        EXPECT_EQ(parts[1], name);
        EXPECT_EQ(parts[2], e.modulePath);
    }
    EXPECT_EQ(exchange::pluginValue({"Uwatec Aladin", 2000, "/p/KOMX1.DLL"}),
              "2000;Uwatec Aladin;/p/KOMX1.DLL")
        << "plain names stay unquoted, as older lists have them";
}

TEST(PluginValue, IdsReadLikeAtoiAndOnlySixteenBits) {
    EXPECT_EQ(exchange::parsePluginId("2000"), 2000);
    EXPECT_EQ(exchange::parsePluginId("  2000abc"), 2000);
    EXPECT_EQ(exchange::parsePluginId("abc"), 0);
    EXPECT_EQ(exchange::parsePluginId("65535"), 65535);
    EXPECT_EQ(exchange::parsePluginId("65536"), -1);
    EXPECT_EQ(exchange::parsePluginId("-5"), -1);
    EXPECT_EQ(exchange::parsePluginId("99999999999999999999"), -1);
}

class PluginListFile : public testing::Test {
protected:
    testsupport::TempDir dir;
    std::string ini = dir.file("DECOCMP.INI");
    Modules modules;
};

TEST_F(PluginListFile, WrittenAndReadBack) {
    common::PluginList list;
    ASSERT_TRUE(list.Add({"Uwatec Aladin", 2000, "/p/KOMX1.DLL"}));
    ASSERT_TRUE(list.Add({"Semi;colon \"quoted\"", 3000, "/p/other'one.DLL"}));
    ASSERT_TRUE(exchange::savePluginList(ini, list));
    EXPECT_EQ(testsupport::readFile(ini),
              "[DECOCOMPUTER]\n1=2000;Uwatec Aladin;/p/KOMX1.DLL\n2=3000;\"Semi;colon "
              "\\\"quoted\\\"\";\"/p/other'one.DLL\"\n"
              "[DECOCOMPUTERCOUNT]\nCOUNT=2\n");

    modules.ids = {{"/p/KOMX1.DLL", 2000}, {"/p/other'one.DLL", 3000}};
    common::PluginList read;
    exchange::loadPluginList(ini, "/program/", read, exchange::askEach(modules.reader()));
    EXPECT_EQ(names(read), names(list));
}

TEST_F(PluginListFile, LinesThatCannotBeUsedAreLeftOutSilently) {
    testsupport::writeFile(ini,
                           "[DECOCOMPUTER]\n"
                           "1=2000;Aladin;/p/a.DLL\n"
                           "2=2000;Duplicate;/p/b.DLL\n"   // id already listed
                           "3=3000;Moved;/p/gone.DLL\n"    // module missing
                           "4=4000;Changed;/p/c.DLL\n"     // module answers another id
                           "5=5000;Four;parts;/p/d.DLL\n"  // four parts
                           "6=6000;;/p/e.DLL\n"            // empty name: two parts
                           "8=8000;Beyond count;/p/f.DLL\n"
                           "[DECOCOMPUTERCOUNT]\nCOUNT=7\n");  // key 7 is missing
    modules.ids = {{"/p/a.DLL", 2000}, {"/p/b.DLL", 2000}, {"/p/c.DLL", 4001},
                   {"/p/d.DLL", 5000}, {"/p/e.DLL", 6000}, {"/p/f.DLL", 8000}};
    const std::string before = testsupport::readFile(ini);
    common::PluginList list;
    exchange::loadPluginList(ini, "/program/", list, exchange::askEach(modules.reader()));
    EXPECT_EQ(names(list), std::vector<std::string>{"Aladin|2000|/p/a.DLL"});
    EXPECT_EQ(testsupport::readFile(ini), before) << "reading never rewrites the file";
}

// Started from another folder, a module named relative to the program folder is still found.
TEST_F(PluginListFile, ARelativeModulePathIsTakenInsideTheProgramFolder) {
    testsupport::writeFile(ini,
                           "[DECOCOMPUTER]\n1=2000;Aladin;KOMX1.DLL\n2=3000;Sub;plugins/KOMX2.DLL\n"
                           "3=4000;Absolute;/opt/p/KOMX3.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=3\n");
    modules.ids = {{"/program/KOMX1.DLL", 2000},
                   {"/program/plugins/KOMX2.DLL", 3000},
                   {"/opt/p/KOMX3.DLL", 4000},
                   {"KOMX1.DLL", 9999}};  // what a path taken in the current folder would find
    common::PluginList list;
    exchange::loadPluginList(ini, "/program/", list, exchange::askEach(modules.reader()));
    EXPECT_EQ(names(list), (std::vector<std::string>{"Aladin|2000|/program/KOMX1.DLL",
                                                     "Sub|3000|/program/plugins/KOMX2.DLL",
                                                     "Absolute|4000|/opt/p/KOMX3.DLL"}));
}

TEST_F(PluginListFile, MissingFileOrCountGivesAnEmptyList) {
    common::PluginList list;
    exchange::loadPluginList(dir.file("none.INI"), "/program/", list, exchange::askEach(modules.reader()));
    EXPECT_TRUE(list.empty());
    testsupport::writeFile(ini, "[DECOCOMPUTER]\n1=2000;Aladin;/p/a.DLL\n");
    modules.ids = {{"/p/a.DLL", 2000}};
    exchange::loadPluginList(ini, "/program/", list, exchange::askEach(modules.reader()));
    EXPECT_TRUE(list.empty());
}

// A list file that is there but cannot be read adds nothing and says why; a missing one is no
// such failure. Reading never waits on a pipe. The file not allowed is read by a user who is not
// the administrator (who may read any file), in a process of its own.
TEST_F(PluginListFile, AFileThatCannotBeReadSaysWhy) {
    testsupport::writeFile(dir.file("good.INI"),
                           "[DECOCOMPUTER]\n1=2000;Aladin;/p/a.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=1\n");
    modules.ids = {{"/p/a.DLL", 2000}};
    ASSERT_EQ(::mkfifo(dir.file("pipe.INI").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.INI"));
    fs::create_directory(dir.file("folder.INI"));
    const struct {
        const char* file;
        platform::ReadRefusal refusal;
        std::size_t listed;
    } cases[] = {
        {"good.INI", platform::ReadRefusal::None, 1},       {"none.INI", platform::ReadRefusal::None, 0},
        {"pipe.INI", platform::ReadRefusal::NotAFile, 0},   {"zero.INI", platform::ReadRefusal::NotAFile, 0},
        {"folder.INI", platform::ReadRefusal::NotAFile, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        common::PluginList list;
        platform::ReadResult unread{platform::ReadRefusal::ReadFailed, 1};
        exchange::loadPluginList(dir.file(c.file), "/program/", list, exchange::askEach(modules.reader()),
                                 nullptr, nullptr, &unread);
        EXPECT_EQ(unread.refusal, c.refusal);
        EXPECT_EQ(list.size(), c.listed);
    }

    fs::permissions(dir.file("good.INI"), fs::perms::none);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        common::PluginList list;
        platform::ReadResult unread;
        exchange::loadPluginList(dir.file("good.INI"), "/program/", list, exchange::askEach(modules.reader()),
                                 nullptr, nullptr, &unread);
        if (!list.empty()) ::_exit(11);
        ::_exit(unread.refusal == platform::ReadRefusal::CannotOpen && unread.error == EACCES ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become another user, 11: listed, 12: another reason";
}

TEST_F(PluginListFile, ARemovalRewritesTheKeysInOrderAndLeavesTheOldTail) {
    common::PluginList list;
    ASSERT_TRUE(list.Add({"One", 2000, "/p/1.DLL"}));
    ASSERT_TRUE(list.Add({"Two", 3000, "/p/2.DLL"}));
    ASSERT_TRUE(list.Add({"Three", 4000, "/p/3.DLL"}));
    ASSERT_TRUE(exchange::savePluginList(ini, list));
    ASSERT_TRUE(list.Remove(2000));
    EXPECT_FALSE(list.Remove(2000));
    ASSERT_TRUE(exchange::savePluginList(ini, list));
    EXPECT_EQ(testsupport::readFile(ini),
              "[DECOCOMPUTER]\n1=3000;Two;/p/2.DLL\n2=4000;Three;/p/3.DLL\n3=4000;Three;/p/3.DLL\n"
              "[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
}

// The file is read once: what a module's probe does to it meanwhile does not change the list read.
TEST_F(PluginListFile, TheFileIsReadOnceAsItStoodWhenReadingBegan) {
    testsupport::writeFile(ini,
                           "[DECOCOMPUTER]\n1=2000;One;/p/1.DLL\n2=3000;Two;/p/2.DLL\n"
                           "[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
    modules.ids = {{"/p/1.DLL", 2000}, {"/p/2.DLL", 3000}, {"/p/9.DLL", 9000}};
    const exchange::PluginIdReader changing = [&](const std::string& path) -> exchange::ModuleId {
        testsupport::writeFile(ini,
                               "[DECOCOMPUTER]\n1=9000;Nine;/p/9.DLL\n2=9000;Nine;/p/9.DLL\n"
                               "[DECOCOMPUTERCOUNT]\nCOUNT=1\n");
        return modules.reader()(path);
    };
    common::PluginList list;
    exchange::loadPluginList(ini, "/program/", list, exchange::askEach(changing));
    EXPECT_EQ(names(list), (std::vector<std::string>{"One|2000|/p/1.DLL", "Two|3000|/p/2.DLL"}));
}

// The list is written in one piece: an entry that cannot be written leaves the whole file as it was.
TEST_F(PluginListFile, AListThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
    common::PluginList list;
    ASSERT_TRUE(list.Add({"One", 2000, "/p/1.DLL"}));
    ASSERT_TRUE(list.Add({"Two", 3000, "/p/2.DLL"}));
    ASSERT_TRUE(exchange::savePluginList(ini, list));
    const std::string before = testsupport::readFile(ini);

    common::PluginList changed;
    ASSERT_TRUE(changed.Add({"New one", 4000, "/p/4.DLL"}));
    ASSERT_TRUE(changed.Add({"Not UTF-8 \xff", 5000, "/p/5.DLL"}));  // refused by the profile layer
    EXPECT_FALSE(exchange::savePluginList(ini, changed));
    EXPECT_EQ(testsupport::readFile(ini), before) << "no key of the new list is written";
}

TEST(PluginListRules, OneEntryPerIdAndNamesForIds) {
    common::PluginList list;
    ASSERT_TRUE(list.Add({"A", 2000, "/a"}));
    ASSERT_TRUE(list.Add({"B", 3000, "/b"}));
    EXPECT_FALSE(list.Add({"C", 3000, "/c"}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.Name(3000, "none"), "B");
    EXPECT_EQ(list.Name(-1, "none"), "none");
    EXPECT_TRUE(list.Has(2000));
    EXPECT_FALSE(list.Has(-1));

    const auto text = [](const char* key) { return std::string(key) + "=%d!"; };
    EXPECT_EQ(exchange::pluginEntryName(text, 2000), "ALADINRX_TEXT001=%d!");
    EXPECT_EQ(exchange::pluginEntryName(text, 2001), "MAINFORM_TEXT051=2001!");
}

// Real modules: the fake plug-ins built beside this test.
class PluginScan : public testing::Test {
protected:
    void put(const std::string& fake, const std::string& as) {
        fs::copy_file(fakes + "/" + fake + ".DLL", dir.path() / as);
    }
    testsupport::TempDir dir;
};

TEST_F(PluginScan, FindsNumberedModulesAndTheLowestNumberWinsForAnId) {
    put("fake_3000", "KOMX7.DLL");
    put("fake_dull", "KOMX2.DLL");
    put("fake_ok", "KOMX12.DLL");    // the same id as KOMX2
    put("fake_no_id", "KOMX1.DLL");  // no GetDownloadId_
    put("fake_ok", "KOMX0.DLL");     // numbers start at 1
    put("fake_ok", "komx3.dll");     // the name as the scan spells it
    testsupport::writeFile(dir.file("KOMX4.DLL"), "not a module");
    common::PluginList list;
    const std::string folder = dir.path().string() + "/";
    exchange::scanPlugins(folder, list, nameOf, readIdsWithRoom);
    EXPECT_EQ(names(list), (std::vector<std::string>{"computer 2001|2001|" + folder + "KOMX2.DLL",
                                                     "computer 3000|3000|" + folder + "KOMX7.DLL"}));
}

TEST_F(PluginScan, AnEmptyFolderGivesAnEmptyList) {
    common::PluginList list;
    exchange::scanPlugins(dir.path().string() + "/", list, nameOf, readIdsWithRoom);
    EXPECT_TRUE(list.empty());
}

TEST_F(PluginScan, ModulesLoadByAbsolutePathWithDllAddedToABareName) {
    put("fake_3000", "PLUG.DLL");
    EXPECT_EQ(readIdWithRoom(dir.file("PLUG")).value, 3000) << "\".DLL\" is tried for a bare name";
    EXPECT_EQ(readIdWithRoom(dir.file("PLUG.DLL")).value, 3000);
    EXPECT_FALSE(readIdWithRoom(dir.file("NONE.DLL")).value);
    EXPECT_FALSE(readIdWithRoom("libc.so.6").value) << "never searched for on the library path";

    const auto entry = exchange::makePluginEntry(dir.file("PLUG"), nameOf, readIdWithRoom);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->modulePath, dir.file("PLUG")) << "the path as chosen, without the added extension";
    EXPECT_EQ(entry->downloadId, 3000);
    EXPECT_FALSE(exchange::makePluginEntry(dir.file("NONE"), nameOf, readIdWithRoom));
}

// Modules that end the process asking them (an abort while loading, a crash or an exit in
// GetDownloadId_) or never answer: only the child that asked goes, this test's process lives on.
// Only the module that never answers waits out its (short) limit.
TEST_F(PluginScan, AModuleThatCrashesEndsOrHangsWhenAskedIsRefused) {
    using Failure = exchange::ModuleId::Failure;
    const struct {
        const char* fake;
        Failure failure;
        int detail;
        int limitMs;
    } cases[] = {
        {"fake_abort_on_load", Failure::Crashed, SIGABRT, roomMs},
        {"fake_crash_id", Failure::Crashed, SIGSEGV, roomMs},
        {"fake_exit_id", Failure::Ended, 3, roomMs},
        {"fake_hang_id", Failure::Hung, 0, 300},
        {"fake_ok", Failure::None, 0, roomMs},
    };
    for (const auto& c : cases) {
        put(c.fake, std::string(c.fake) + ".DLL");
        const exchange::ModuleId answer =
            exchange::readDownloadIdWithin(dir.file(std::string(c.fake) + ".DLL"), c.limitMs);
        EXPECT_EQ(answer.failure, c.failure) << c.fake;
        EXPECT_EQ(answer.detail, c.detail) << c.fake;
        EXPECT_EQ(answer.value.has_value(), c.failure == Failure::None) << c.fake;
    }
    EXPECT_FALSE(exchange::makePluginEntry(dir.file("fake_crash_id.DLL"), nameOf, readIdWithRoom));
}

// At the start the scan and the list file leave such modules out and name them.
TEST_F(PluginScan, TheScanAndTheListLeaveOutModulesThatFailWhenAsked) {
    put("fake_abort_on_load", "KOMX1.DLL");
    put("fake_ok", "KOMX2.DLL");
    const std::string folder = dir.path().string() + "/";
    common::PluginList scanned;
    std::vector<exchange::RefusedModule> refused;
    exchange::scanPlugins(folder, scanned, nameOf, readIdsWithRoom, &refused);
    EXPECT_EQ(names(scanned), (std::vector<std::string>{"computer 2001|2001|" + folder + "KOMX2.DLL"}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].path, folder + "KOMX1.DLL");
    EXPECT_EQ(refused[0].answer.failure, exchange::ModuleId::Failure::Crashed);

    put("fake_crash_id", "crash.DLL");
    put("fake_3000", "good.DLL");
    testsupport::writeFile(dir.file("DECOCMP.INI"),
                           "[DECOCOMPUTER]\n1=2001;Crashing;crash.DLL\n2=3000;Good;good.DLL\n"
                           "[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
    common::PluginList listed;
    refused.clear();
    exchange::loadPluginList(dir.file("DECOCMP.INI"), folder, listed, readIdsWithRoom, &refused);
    EXPECT_EQ(names(listed), (std::vector<std::string>{"Good|3000|" + folder + "good.DLL"}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].path, folder + "crash.DLL");
    ASSERT_TRUE(refused[0].entry) << "the list's entry, for the user to remove";
    EXPECT_EQ(refused[0].entry->displayName, "Crashing");
    EXPECT_EQ(refused[0].entry->downloadId, 2001);

    // Written back after the working entries, the refused entry stays until it is removed; each
    // path as the file gave it.
    ASSERT_TRUE(exchange::savePluginList(dir.file("DECOCMP.INI"), listed, {*refused[0].entry}));
    EXPECT_EQ(
        testsupport::readFile(dir.file("DECOCMP.INI")),
        "[DECOCOMPUTER]\n1=3000;Good;good.DLL\n2=2001;Crashing;crash.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
}

// A module that signals its process group reaches only the probe's own group: this process lives
// on, and the module is refused as crashed by that signal.
TEST_F(PluginScan, AModuleThatSignalsItsGroupEndsOnlyItsProbe) {
    put("fake_kill_group", "KOMX1.DLL");
    const exchange::ModuleId answer = readIdWithRoom(dir.file("KOMX1.DLL"));
    EXPECT_EQ(answer.failure, exchange::ModuleId::Failure::Crashed);
    EXPECT_EQ(answer.detail, SIGTERM);
}

// A helper process that keeps the answer's pipe open holds up neither the answer nor the program,
// and is ended with the probe's group.
TEST_F(PluginScan, AHelperThatKeepsThePipeOpenIsEndedAndTheAnswerTaken) {
    put("fake_helper", "KOMX1.DLL");
    const std::string log = dir.file("calls.log");
    ::setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
    // Orphans come to this process, so that the helper's end can be seen here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const exchange::ModuleId answer = exchange::readDownloadIdWithin(dir.file("KOMX1.DLL"), 30000);
    ::unsetenv("FAKE_PLUGIN_LOG");
    EXPECT_EQ(answer.failure, exchange::ModuleId::Failure::None) << "not \"no answer\": the answer came";
    EXPECT_EQ(answer.value, 2001);
    const std::string calls = testsupport::readFile(log);
    const std::size_t at = calls.find("helper ");
    ASSERT_NE(at, std::string::npos) << calls;
    const pid_t helper = std::stoi(calls.substr(at + 7));
    // The helper was sent its end with the group; it is reaped here once it has gone (a helper
    // still alive after a generous while is one that was never ended).
    int status = 0;
    pid_t reaped = 0;
    for (int i = 0; i < 3000 && reaped == 0; ++i) {
        reaped = ::waitpid(helper, &status, WNOHANG);
        if (reaped == 0) ::usleep(10000);
    }
    if (reaped == 0) ::kill(helper, SIGKILL);
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(reaped, helper) << "the helper outlived the probe";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The modules are asked all at once: three that answer only in each other's company all answer.
// Modules that never answer share the one limit, and are named as silent.
TEST_F(PluginScan, ModulesAreAskedSideBySideUnderOneLimit) {
    const std::string together = dir.file("together");
    ASSERT_TRUE(fs::create_directory(together));
    ::setenv("FAKE_TOGETHER_DIR", together.c_str(), 1);
    for (const char* name : {"KOMX1.DLL", "KOMX5.DLL", "KOMX9.DLL"}) put("fake_together", name);
    put("fake_3000", "KOMX31.DLL");
    const std::string folder = dir.path().string() + "/";
    common::PluginList list;
    std::vector<exchange::RefusedModule> refused;
    exchange::scanPlugins(folder, list, nameOf, readIdsWithRoom, &refused);
    ::unsetenv("FAKE_TOGETHER_DIR");
    EXPECT_EQ(names(list), (std::vector<std::string>{"computer 2001|2001|" + folder + "KOMX1.DLL",
                                                     "computer 3000|3000|" + folder + "KOMX31.DLL"}));
    EXPECT_TRUE(refused.empty());

    const std::string silent = dir.file("silent") + "/";
    ASSERT_TRUE(fs::create_directory(silent));
    for (int n = 1; n <= 10; ++n) {
        fs::copy_file(fakes + "/fake_hang_id.DLL", silent + "KOMX" + std::to_string(n) + ".DLL");
    }
    common::PluginList none;
    exchange::scanPlugins(
        silent, none, nameOf,
        [](const std::vector<std::string>& paths) { return exchange::readDownloadIdsWithin(paths, 300); },
        &refused);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(refused.size(), 10u);
    for (int n = 1; n <= 10; ++n) {
        const exchange::RefusedModule& module = refused[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(module.path, silent + "KOMX" + std::to_string(n) + ".DLL");
        EXPECT_EQ(module.answer.failure, exchange::ModuleId::Failure::Hung);
    }
}

// Each module has its own time from its own start: a good one listed after more modules that never
// answer than are asked at once is still asked, and listed.
TEST_F(PluginScan, EachModuleHasItsOwnTimeFromItsOwnStart) {
    for (int n = 1; n <= 40; ++n) put("fake_hang_id", "KOMX" + std::to_string(n) + ".DLL");
    put("fake_3000", "KOMX41.DLL");
    const std::string folder = dir.path().string() + "/";
    common::PluginList list;
    std::vector<exchange::RefusedModule> refused;
    exchange::scanPlugins(
        folder, list, nameOf,
        [](const std::vector<std::string>& paths) { return exchange::readDownloadIdsWithin(paths, 300); },
        &refused);
    EXPECT_EQ(names(list), (std::vector<std::string>{"computer 3000|3000|" + folder + "KOMX41.DLL"}));
    ASSERT_EQ(refused.size(), 40u);
    for (const exchange::RefusedModule& module : refused) {
        EXPECT_EQ(module.answer.failure, exchange::ModuleId::Failure::Hung) << module.path;
    }
}

// A module the list names many times is asked once and refused once.
TEST_F(PluginScan, AModuleListedManyTimesIsAskedOnceAndShownOnce) {
    put("fake_hang_id", "hang.DLL");
    put("fake_3000", "good.DLL");
    std::string file = "[DECOCOMPUTER]\n";
    constexpr int lines = 200;
    for (int i = 1; i <= lines; ++i) file += std::to_string(i) + "=2001;Silent;hang.DLL\n";
    file += std::to_string(lines + 1) +
            "=3000;Good;good.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=" + std::to_string(lines + 1) + "\n";
    testsupport::writeFile(dir.file("DECOCMP.INI"), file);
    const std::string log = dir.file("calls.log");
    ::setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
    common::PluginList list;
    std::vector<exchange::RefusedModule> refused;
    exchange::loadPluginList(
        dir.file("DECOCMP.INI"), dir.path().string() + "/", list,
        [](const std::vector<std::string>& paths) { return exchange::readDownloadIdsWithin(paths, 300); },
        &refused);
    ::unsetenv("FAKE_PLUGIN_LOG");
    const std::string calls = testsupport::readFile(log);
    // Asked at most once: under a slow build the probe's time may end before the module is even
    // reached, and the refusal below still names it once.
    EXPECT_EQ(calls.find("pid "), calls.rfind("pid ")) << "the silent module asked once:\n" << calls;
    EXPECT_EQ(names(list), (std::vector<std::string>{"Good|3000|" + dir.file("good.DLL")}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].path, dir.file("hang.DLL"));
}

// A module that tells the program to end while it is asked for its id (by the program's pid, from
// the probe or from a helper of its own) does not end the program; a signal from anyone else does.
TEST_F(PluginScan, ASignalToEndFromAProbeIsNotTheUsers) {
    put("fake_kill_parent", "KOMX1.DLL");
    // In a process of its own: the program's handlers are installed there once and for good.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        if (platform::installEndSignals() < 0) ::_exit(10);
        const exchange::ModuleId answer = exchange::readDownloadIdWithin(dir.file("KOMX1.DLL"), roomMs);
        if (answer.value != 2001) ::_exit(11);
        ::usleep(100000);  // any signal still on its way
        if (const int taken = platform::takeEndSignal(); taken != 0) ::_exit(taken == SIGTERM ? 12 : 13);
        ::kill(::getpid(), SIGTERM);
        ::_exit(platform::takeEndSignal() == SIGTERM ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "12: the probe's SIGTERM taken, 13: its helper's SIGHUP taken, "
                                         "14: the user's own signal lost";
}

// A program killed while it asks a module (SIGKILL, the out-of-memory killer) leaves no probe behind.
TEST_F(PluginScan, ProbesDieWithTheProgram) {
    put("fake_hang_id", "KOMX1.DLL");
    const std::string log = dir.file("calls.log");
    // Orphans come to this process, so that the probe's end can be seen here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
        (void)exchange::readDownloadIdWithin(dir.file("KOMX1.DLL"), roomMs);
        ::_exit(0);
    }
    pid_t probe = 0;
    for (int i = 0; i < 3000 && probe == 0; ++i) {
        const std::string calls = testsupport::readFile(log);
        if (const std::size_t at = calls.find("pid "); at != std::string::npos && calls.back() == '\n') {
            probe = std::stoi(calls.substr(at + 4));
        } else {
            ::usleep(10000);
        }
    }
    ::kill(program, SIGKILL);
    (void)::waitpid(program, nullptr, 0);
    ASSERT_GT(probe, 0) << "the probe never started";
    int status = 0;
    pid_t reaped = 0;
    for (int i = 0; i < 500 && reaped == 0; ++i) {
        reaped = ::waitpid(probe, &status, WNOHANG);
        if (reaped == 0) ::usleep(10000);
    }
    if (reaped == 0) {
        ::kill(probe, SIGKILL);
        (void)::waitpid(probe, nullptr, 0);
    }
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(reaped, probe) << "the probe outlived the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
