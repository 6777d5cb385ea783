// lgbdump --print LOGBOOK --layout list|full|datatrak|graph|files|stats|deco [--dives all|I-J]
//        [--paper a4|letter] OUT.pdf
//
// Prints the dives the tree would show (or those from I to J, 0-based in tree order) with the
// print fonts and language of Pelagordin.INI in the program directory, into a PDF through Qt's PDF
// printer at its high resolution, through the program's own printing code: list, full and datatrak
// as the logbook print command does with the print options' defaults (the list always takes every
// shown dive); graph the graph page's printout of each dive (with the page's starting layers);
// files the attached-files list of each dive; stats the statistics of the dives; deco the
// decompression page's printout at each dive's end, against the table file Pelagordin.INI names.
// A refused logbook prints refused=<message key> and exits 3; otherwise prints dives=<dives
// printed> and outcome=printed, nothing or failed, and for a file that could not be written or
// came out short error=<the reason>; a failed job exits 1.
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSlider>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/logbookprinting.h"
#include "app/logic/openlogbook.h"
#include "app/logic/printworkflow.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/printgrid.h"
#include "common/profilemath.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "deco/logic/decotables.h"
#include "deco/tabform3.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "pages/logic/attachments.h"
#include "pages/logic/profiledrawing.h"
#include "platform/cnumber.h"
#include "platform/programdir.h"
#include "tools/logic/divestatistics.h"

namespace lgbdump {
namespace {

struct Options {
    std::string logbook;
    std::string layout;
    std::string dives = "all";
    std::string paper = "a4";
    std::string out;
};

bool isLogbookLayout(const std::string& layout) {
    return layout == "list" || layout == "full" || layout == "datatrak";
}

bool parse(const Args& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--print" && hasValue && o.logbook.empty())
            o.logbook = args[++i];
        else if (a == "--layout" && hasValue && o.layout.empty())
            o.layout = args[++i];
        else if (a == "--dives" && hasValue)
            o.dives = args[++i];
        else if (a == "--paper" && hasValue)
            o.paper = args[++i];
        else if (o.out.empty() && a.rfind("--", 0) != 0)
            o.out = a;
        else
            return false;
    }
    return !o.logbook.empty() && !o.out.empty() &&
           (isLogbookLayout(o.layout) || o.layout == "graph" || o.layout == "files" || o.layout == "stats" ||
            o.layout == "deco") &&
           (o.paper == "a4" || o.paper == "letter");
}

// "all", or "I-J" with I <= J: the range of tree positions, both ends included.
bool parseRange(const std::string& text, bool& all, long& from, long& to) {
    all = text == "all";
    if (all) return true;
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == text.size()) return false;
    const std::string first = text.substr(0, dash);
    const std::string last = text.substr(dash + 1);
    for (const std::string* part : {&first, &last}) {
        if (part->size() > 9 || part->find_first_not_of("0123456789") != std::string::npos) return false;
    }
    from = platform::parseAtoi(first);
    to = platform::parseAtoi(last);
    return from <= to;
}

// What the pages of the graph, files, statistics and decompression layouts need besides the dives.
struct PageJob {
    const common::WUtils& texts;
    MINFO& state;
    common::PrintGrid& grid;
    std::string logbookPath;
    std::int32_t diveCount;  // dives not marked deleted
    common::Font textFont;
    common::Font graphFont;
};

common::PrintOutcome printGraphs(common::PageSink& sink, const std::vector<const logbook::DiveRecord*>& dives,
                                 const PageJob& job) {
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    for (const logbook::DiveRecord* dive : dives) {
        if (!sink.beginPage() || !job.grid.canvas()) return common::PrintOutcome::Failed;
        const std::vector<common::DepthSegment> segments = common::BuildDecoProfile(dive->samples);
        pages::printGraphPage(job.grid, job.texts, *dive, &segments, common::ProfileLayers{}, job.logbookPath,
                              job.textFont, job.graphFont);
        outcome = common::PrintOutcome::Printed;
    }
    return outcome;
}

common::PrintOutcome printFileLists(common::PageSink& sink,
                                    const std::vector<const logbook::DiveRecord*>& dives,
                                    const PageJob& job) {
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    bool failed = false;
    const auto startPage = [&] {
        failed = !sink.beginPage() || !job.grid.canvas() || failed;
        if (!failed) job.grid.canvas()->setFont(job.textFont);
    };
    for (const logbook::DiveRecord* dive : dives) {
        if (dive->attachments.empty()) continue;
        startPage();
        if (failed) return common::PrintOutcome::Failed;
        (void)pages::PrintAttachmentList(job.grid, job.texts, *dive, job.logbookPath,
                                         job.texts.GetLangText("FILES_PRT001"), startPage);
        if (failed) return common::PrintOutcome::Failed;
        outcome = common::PrintOutcome::Printed;
    }
    return outcome;
}

common::PrintOutcome printStatistics(common::PageSink& sink,
                                     const std::vector<const logbook::DiveRecord*>& dives,
                                     const PageJob& job) {
    const tools::DiveStatistics stats = tools::countDives(dives, job.state.dives);
    common::NameTables names;
    tools::applyStatisticsNames(job.texts, names.DiveTypeNames, names.ActivityNames, names.AlarmNames);
    tools::StatisticsPage page;
    page.stats = &stats;
    page.logbookPath = job.logbookPath;
    page.diveCount = job.diveCount;
    page.filterActive = false;
    page.names = {&names.DiveTypeNames, &names.ActivityNames, &names.AlarmNames};
    page.textFont = job.textFont;
    return tools::printStatisticsPage(sink, job.grid, page, job.texts);
}

// The decompression page itself works out what it shows, at the end of each dive.
common::PrintOutcome printDecoPages(common::PageSink& sink,
                                    const std::vector<const logbook::DiveRecord*>& dives,
                                    const PageJob& job) {
    deco::DecoTables tables;
    (void)deco::loadDecoTables(job.state.decoTablePath, tables);
    TabForm3 page(job.texts, job.state, job.state, job.state, {});  // it only works out the page
    page.SetTables(&tables);
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    for (const logbook::DiveRecord* dive : dives) {
        page.SetDive(const_cast<logbook::DiveRecord*>(dive));  // the page only reads it
        page.slider_1->setValue(page.slider_1->maximum());
        page.ShowDeco();
        if (!sink.beginPage() || !job.grid.canvas()) return common::PrintOutcome::Failed;
        job.grid.canvas()->setPen(common::Pen{});
        job.grid.canvas()->setFont(job.textFont);
        deco::printDecoPage(job.grid, job.texts, *dive, job.logbookPath, page.pageTexts());
        outcome = common::PrintOutcome::Printed;
    }
    page.SetDive(nullptr);
    return outcome;
}

int print(const Args& args) {
    Options o;
    bool all = true;
    long from = 0;
    long to = 0;
    if (!parse(args, o) || !parseRange(o.dives, all, from, to)) return usage();

    // The language, the print fonts and the month and weekday names as the program has them.
    MINFO state;
    const std::string programDir = platform::programDirectory();
    const platform::ProfileFile ini = settingsfile::open(programDir);
    settingsfile::readLanguage(ini, state);
    settingsfile::readSettings(ini, state, programDir, {}, std::nullopt);
    common::LangStore texts;
    (void)common::LangStore::load(
        common::languageFilePath(programDir, state.language < 0 ? 0 : state.language), texts);
    common::WUtils utils;
    utils.Init(&texts);
    common::NameTables& names = utils.names();
    for (int i = 0; i < 12; ++i)
        names.MonthNames[static_cast<std::size_t>(i)] =
            utils.GetLangText(common::formatText("MAINFORM_TEXT%03d", 30 + i));
    for (int i = 0; i < 7; ++i)
        names.WeekdayNames[static_cast<std::size_t>(i)] =
            utils.GetLangText(common::formatText("MAINFORM_TEXT%03d", 42 + i));

    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    const logbook::LoadResult loaded = logbook::loadLogbook(o.logbook, header, dives, report);
    if (loaded != logbook::LoadOk) {
        const char* key = openlogbook::refusalKey(loaded);
        std::printf("refused=%s\n", key ? key : "");
        return 3;
    }
    tools::PrintOptions options =
        tools::PRINT_PRESET & ~(tools::PRINT_LAYOUT_FULL | tools::PRINT_LAYOUT_LIST);
    if (o.layout == "full") options |= tools::PRINT_LAYOUT_FULL;
    if (o.layout == "list") options |= tools::PRINT_LAYOUT_LIST;
    // Tree positions count from 0 here; the print dialog's dive numbers from 1.
    printflow::Request request;
    request.choice = all ? tools::PrintChoice::All : tools::PrintChoice::Range;
    request.from = static_cast<int>(from + 1);
    request.to = static_cast<int>(to + 1);
    request.shown = shownDives(header, dives);

    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "lgbdump";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(o.paper == "letter" ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(QString::fromStdString(o.out));

    const std::string logbookPath = o.logbook;
    const tools::LogbookPrint job =
        printflow::logbookLayout(utils, logbookPath, static_cast<std::int32_t>(dives.liveCount()), state,
                                 printing::profileDrawing(utils));
    common::PrintGrid printGrid;
    printing::FileRefusal refused;
    printflow::Hooks hooks;
    hooks.chooseOptions = [&options](tools::PrintOptions& chosen) { chosen = options; };
    hooks.run = [&](const common::PrintBody& body) {
        return printing::runOnPrinter(printer, printGrid, utils, logbookPath, job.textFont, body, nullptr,
                                      &refused);
    };
    printflow::Printed printed;
    if (isLogbookLayout(o.layout)) {
        printed = printflow::printLogbook(request, job, hooks);
    } else {
        const std::vector<const logbook::DiveRecord*> chosen = tools::divesToPrint(
            request.choice, tools::PRINT_PRESET, request.shown, {}, request.from, request.to);
        // The pages read the logbook's dives as the program's do (a repetitive dive looks at the
        // dives before it); the records move, the pointers chosen stay theirs.
        state.dives = std::move(dives);
        const PageJob pages{utils, state, printGrid, logbookPath, job.diveCount, job.textFont, job.graphFont};
        printed.dives = chosen.size();
        printed.outcome = hooks.run([&](common::PageSink& sink, common::PrintGrid&) {
            if (o.layout == "graph") return printGraphs(sink, chosen, pages);
            if (o.layout == "files") return printFileLists(sink, chosen, pages);
            if (o.layout == "stats") return printStatistics(sink, chosen, pages);
            return printDecoPages(sink, chosen, pages);
        });
    }
    const common::PrintOutcome outcome = printed.outcome;
    std::printf("dives=%zu\noutcome=%s\n", printed.dives,
                outcome == common::PrintOutcome::Printed          ? "printed"
                : outcome == common::PrintOutcome::NothingPrinted ? "nothing"
                                                                  : "failed");
    if (refused.error != 0) std::printf("error=%s\n", std::strerror(refused.error));
    return outcome == common::PrintOutcome::Failed ? 1 : 0;
}

const VerbRegistration registration("--print",
                                    "--print LOGBOOK --layout list|full|datatrak|graph|files|stats|deco "
                                    "[--dives all|I-J] [--paper a4|letter] "
                                    "OUT.pdf",
                                    print);

}  // namespace
}  // namespace lgbdump
