// Every printout of a logbook whose contents push the layout (a 2,000-character Czech comment,
// 250-character area, site and buddies, every activity, 40 long attachment names, profiles of 0, 1
// and 30,000 samples, dives of 2 and 23 hours, 120 and 300 metres, notes along the profile, two
// thermoclines at one depth and one typed far deeper than the dive) in both languages, on A4 and
// Letter, in a proportional print font (and one far too large), through lgbdump --print into real PDFs: every
// page names the logbook in its footer, and no word stands over another or runs past the paper's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/pdfwords.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;
using testsupport::ToolErrors;

constexpr const char* logbookName = "hostile-logbook.LGB";

// n characters of text in words of varied length, with the letters of both languages.
std::string prose(std::size_t n) {
    static const char* const words[] = {"PŘES",  "ŽLUŤOUČKÝ", "kůň",     "ÚPĚL",  "ďábelské", "MWMWM",
                                        "WWWWW", "mmmmmmmm",  "ĚŠČŘŽÝÁ", "ponor", "HLOUBKA",  "Mořská"};
    std::string text;
    for (std::size_t i = 0; text.size() < n; ++i) {
        if (!text.empty()) text += ' ';
        text += words[i % std::size(words)];
    }
    return text;
}

std::unique_ptr<logbook::DiveRecord> hostileDive(std::uint32_t start, double depth, int samples) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = start;
    d->maxDepth = depth;
    d->area = prose(250);
    d->site = prose(250);
    d->buddies = prose(250);
    d->comment = prose(2000);
    d->activities = 0x1FFF;
    d->otherActivity = prose(60);
    const std::string folder = "/home/potapec/Dokumenty/Fotografie z ponorů/" + std::string(120, 'x') + "/";
    for (int i = 0; i < 40; ++i) {
        logbook::Attachment a;
        a.id = i + 1;
        a.path = folder + "Snímek vraku v hloubce " + std::to_string(100 + i) + " metrů - celkový pohled.jpg";
        d->attachments.push_back(a);
    }
    d->lastAttachmentId = 40;
    d->thermocline1 = depth / 2;
    d->thermocline2 = depth / 2;
    d->thermocline3 = 9999.0;
    for (int i = 0; i < samples; ++i) {
        logbook::ProfileSample s;
        // Down to the depth, a long bottom and back up, with a saw tooth on the way.
        const double f = static_cast<double>(i) / std::max(samples - 1, 1);
        s.depth = depth * std::min({1.0, 4 * f, 4 * (1 - f)}) * (i % 7 == 0 ? 0.97 : 1.0);
        // A dozen notes along the profile, some near the thermoclines' depth.
        if (samples > 1 && i % std::max(samples / 12, 1) == 3) s.note = "Vrak — záď " + std::to_string(i);
        d->samples.push_back(s);
    }
    d->recordProfileLength();
    d->diveLength = samples > 0 ? d->profileLength : 2 * 3600;
    d->bottomTime = d->profileLength / 2 / 20 * 20;
    return d;
}

class PrintoutsOnPaper : public testing::Test {
protected:
    static void SetUpTestSuite() {
        home = std::make_unique<testsupport::ProgramHome>();
        home->installLanguageFiles(PELAGORDIN_LNG_DIR);
        logbook::LogbookHeader header;
        header.logbookId = logbook::makeLogbookId();
        logbook::DiveList dives;
        const struct {
            double depth;
            int samples;
        } shapes[] = {{18.0, 0}, {12.0, 1}, {120.0, 360}, {300.0, 4140}, {40.0, 30000}};
        std::uint32_t start = 1100000000;
        for (const auto& shape : shapes) {
            auto dive = hostileDive(start, shape.depth, shape.samples);
            ASSERT_EQ(dives.insert(dive), logbook::DiveList::Inserted);
            start += 1000000;
        }
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(home->file(logbookName), header, dives, false, report),
                  logbook::SaveOk);
    }
    static void TearDownTestSuite() { home.reset(); }

    static void useLanguageAndFont(int language, const std::string& font) {
        testsupport::writeFile(home->file("Pelagordin.INI"), "[MISC]\nLANGUAGE=" + std::to_string(language) +
                                                                 "\nINFOFONTPRT=" + font +
                                                                 "\nGRPHFONTPRT=9.DejaVu Serif\n"
                                                                 "[FILES]\nTABLEFILE=" +
                                                                 std::string(PELAGORDIN_SOURCE_DIR) +
                                                                 "/tests/fuzz/seeds/decotables/small.dct\n");
    }

    // In the folder PELAGORDIN_SHOTS names, when it names one, so that the printouts can be looked at.
    static std::string printTarget(const std::string& name) {
        const char* shots = std::getenv("PELAGORDIN_SHOTS");
        return shots && *shots ? std::string(shots) + "/" + name : home->file(name);
    }

    static std::unique_ptr<testsupport::ProgramHome> home;
};

std::unique_ptr<testsupport::ProgramHome> PrintoutsOnPaper::home;

// One printout: a layout on a paper, in a language and a text font. Each is a case of its own, so
// that the printouts are made side by side.
struct Printout {
    const char* layout;
    const char* paper;
    int language;
    const char* fontName;
    const char* font;
};

// Its name in the test list, and in a failure.
std::string nameOf(const Printout& p) {
    return std::string(p.layout) + "_" + p.paper + "_language" + std::to_string(p.language) + "_" +
           p.fontName;
}

void PrintTo(const Printout& p, std::ostream* out) {
    *out << nameOf(p);
}

std::vector<Printout> everyPrintout() {
    // The text font: proportional, and proportional and far too large for a cell.
    const std::pair<const char*, const char*> fonts[] = {{"sans", "10.Liberation Sans"},
                                                         {"serif48", "48.DejaVu Serif"}};
    std::vector<Printout> printouts;
    for (const int language : {0, 1}) {
        for (const auto& [fontName, font] : fonts) {
            for (const char* paper : {"a4", "letter"}) {
                for (const char* layout : {"list", "full", "datatrak", "graph", "files", "stats", "deco"})
                    printouts.push_back({layout, paper, language, fontName, font});
            }
        }
    }
    return printouts;
}

class EveryPrintout : public PrintoutsOnPaper, public testing::WithParamInterface<Printout> {};

TEST_P(EveryPrintout, EveryPageNamesTheLogbookAndNoWordCollidesOrLeavesThePaper) {
    const Printout& p = GetParam();
    const std::string logbook = home->file(logbookName);
    useLanguageAndFont(p.language, p.font);
    const std::string pdf = printTarget(std::string(p.layout) + "-" + p.paper + "-" +
                                        std::to_string(p.language) + "-" + p.fontName + ".pdf");
    const testsupport::ToolRun run =
        lgbdump("--print " + logbook + " --layout " + p.layout + " --paper " + p.paper + " " + pdf,
                ToolErrors::Dropped);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("outcome=printed"), std::string::npos) << run.out;
    const std::vector<testsupport::PdfPage> pages = testsupport::pdfWords(pdf);
    ASSERT_FALSE(pages.empty()) << "pdftotext reads " << pdf;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (const std::string& fault : testsupport::pageFaults(pages[page], logbookName))
            ADD_FAILURE() << "page " << page + 1 << ": " << fault;
    }
}

// The printout's name (PrintTo) is the case's name in the test list.
INSTANTIATE_TEST_SUITE_P(PrintoutsOnPaper, EveryPrintout, testing::ValuesIn(everyPrintout()));

}  // namespace
