/*
 * Checks how PrintGrid lays text and rules out on a printed page of 80 columns. It uses PageLog, a
 * canvas that records every text and line drawn and measures text by counting its characters.
 * SetPrintCanvas must come first: it fixes the cell size from the page and the font, and while no
 * canvas is bound every print call draws nothing. Text, wrapped blocks, rules, footers and the
 * dive header are then placed by column and line, and each test compares the recorded strings and
 * coordinates with values worked out from the cell size. A parameterised suite covers how blocks
 * wrap, and one test bounds the measuring work a long text costs.
 */
#include "common/printgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "common/langstore.h"
#include "common/nametables.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "platform/utf8.h"

namespace {

using common::PrintGrid;

// A page that logs what is drawn; every character of the font is charWidth wide.
class PageLog final : public common::Canvas {
public:
    // A line keeps both ends; a text keeps its top-left corner in x1, y1 and leaves x2, y2 at 0.
    struct Item {
        std::string what;  // the text, or "line"
        int x1, y1, x2, y2;
    };

    // wideW starts equal to charWidth, so a W is no wider than other characters until a test sets
    // it.
    PageLog(int width, int height, int fontHeight, int charWidth)
        : wideW(charWidth), width_(width), height_(height), fontHeight_(fontHeight), charWidth_(charWidth) {}

    std::vector<Item> items;
    // Only the texts, in the order drawn, with the rules left out.
    std::vector<Item> texts() const {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.what != "line") out.push_back(i);
        return out;
    }
    std::vector<std::string> textStrings() const {
        std::vector<std::string> out;
        for (const Item& i : texts()) out.push_back(i.what);
        return out;
    }

    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setFont(const common::Font& font) override { font_ = font; }
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override { return {fontHeight_, charWidth()}; }
    // The width is the UTF-8 character count times the current width, plus the extra of every W.
    // With widths 30 and 90, "WWa" measures 3 * 30 + 2 * 60 = 210. The height is always the font
    // height.
    common::TextExtent textExtent(std::string_view text) const override {
        measuredBytes += static_cast<long long>(text.size());
        const int ws = static_cast<int>(std::count(text.begin(), text.end(), 'W'));
        return {static_cast<int>(platform::utf8Length(text)) * charWidth() + ws * (wideW - charWidth_),
                fontHeight_};
    }
    // A limit below the font's width draws it narrower, on a page that scales its fonts.
    void setFontLimit(int, int maxCharWidth) override {
        fontLimits.push_back(maxCharWidth);
        if (scales) limit_ = maxCharWidth;
    }
    std::vector<int> fontLimits;
    bool scales = false;
    // The bytes of every text measured: the work a layout asks of the font.
    mutable long long measuredBytes = 0;
    void setPen(const common::Pen&) override {}
    common::Pen pen() const override { return {}; }
    void setBrush(const common::Colour&) override {}
    void setTextColour(const common::Colour&) override {}
    void drawText(int x, int y, std::string_view text) override {
        items.push_back({std::string(text), x, y, 0, 0});
    }
    void drawLine(int x1, int y1, int x2, int y2) override { items.push_back({"line", x1, y1, x2, y2}); }
    void drawRect(int, int, int, int) override {}
    void drawEllipse(int, int, int, int) override {}
    void drawIcon(common::CanvasIcon, int, int, int, int) override {}

    common::Font font_;
    // The width of a W, the widest letter of a proportional font; every other character is
    // charWidth wide.
    int wideW = 0;

private:
    // A limit of 0 or below means none; otherwise the smaller value wins, so a limit of 25 on a
    // 30-wide font measures 25 a character.
    int charWidth() const { return limit_ > 0 ? std::min(limit_, charWidth_) : charWidth_; }
    int width_, height_, fontHeight_, charWidth_;
    int limit_ = 0;
};

const common::Font printFont{"10.Courier New", true};

// The example page: 4800 x 6300 pixels with a font 60 high and 30 wide.
class PrintGridTest : public testing::Test {
protected:
    // Binding selects printFont on the page and fixes the cell size before each test body runs.
    void SetUp() override { grid.SetPrintCanvas(&page, printFont); }
    PageLog page{4800, 6300, 60, 30};
    PrintGrid grid;
};

TEST_F(PrintGridTest, CellsStretchOverThePrintableAreaAndTheFooterTakesTheLastLine) {
    EXPECT_EQ(page.font_, printFont) << "the print font stays selected";
    EXPECT_EQ(grid.GetCellWidth(), 60);
    EXPECT_EQ(grid.GetCellHeight(), 100);
    EXPECT_EQ(grid.pageHeight(), 6200);
    const PrintGrid::Rect area = grid.GetPrintArea();
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.width, 4800);
    EXPECT_EQ(area.height, 6198);

    grid.PrintText(0, 62, "last line");
    grid.PrintText(0, 63, "below the page");
    ASSERT_EQ(page.textStrings(), std::vector<std::string>{"last line"});
    EXPECT_EQ(page.items[0].y1, 6200);
}

TEST(PrintGrid, AFontLargerThanACellMakesTheCellsGrowAndFewerLinesFit) {
    PageLog page(4800, 6300, 150, 70);
    PrintGrid grid;
    grid.SetPrintCanvas(&page, printFont);
    EXPECT_EQ(grid.GetCellHeight(), 150);
    EXPECT_EQ(grid.GetCellWidth(), 70);
    EXPECT_EQ(grid.pageHeight(), 6150);
    grid.PrintText(0, 41, "fits");     // top at 6150
    grid.PrintText(0, 42, "too low");  // top at 6300
    grid.PrintText(69, 0, "right");    // 4830 is beyond the 4800 pixels
    EXPECT_EQ(page.textStrings(), std::vector<std::string>{"fits"});
}

TEST_F(PrintGridTest, TextIsCutAtTheEightiethColumnCountingCharacters) {
    grid.PrintText(70, 10, "0123456789ABCDEF");
    grid.PrintText(75, 11, "žluťoučký");  // two bytes for some of these characters
    // Column 75 leaves five characters, counted as characters whatever their byte length, so
    // "žluť" keeps four and the mark. Columns -1 and 81 lie outside the grid and draw nothing.
    grid.PrintText(-1, 12, "left of the page");
    grid.PrintText(81, 13, "beyond column 80");
    ASSERT_EQ(page.textStrings(), (std::vector<std::string>{"012345678\u2026", "žluť\u2026"}))
        << "a text cut short says so";
    EXPECT_EQ(page.items[0].x1, 4200);
    EXPECT_EQ(page.items[0].y1, 1000);
}

// In a proportional font a W is three times as wide as the average character: a text of Ws is cut
// where it reaches the grid's right edge, and a block wraps where its words reach the right column.
TEST_F(PrintGridTest, AProportionalFontIsCutAndWrappedByTheWidthItsLettersTake) {
    // Setting wideW makes each W 90 pixels: six Ws and the 30-pixel mark take 570 of the 600
    // pixels, where a seventh W would need 660.
    page.wideW = 90;
    grid.PrintText(70, 10, "WWWWWWWWWW");  // 10 columns of 60 pixels hold 6 Ws
    // Narrow letters meet the column count first: 10 characters, the mark among them.
    grid.PrintText(70, 11, "abcdefghijkl");
    // "WW WW" would take 4 * 90 + 30 = 390, so the second pair starts the next line, where "WW ab"
    // takes 270.
    grid.PrintWordWrap(2, 12, 7, 20, "WW WW ab");  // 300 pixels a line
    // One line of 300 pixels holds three Ws and the mark, 3 * 90 + 30 = 300.
    grid.PrintCharWrap(2, 30, 7, 30, "WWWWWWWWWW");
    EXPECT_EQ(page.textStrings(),
              (std::vector<std::string>{"WWWWWW\u2026", "abcdefghi\u2026", "WW", "WW ab", "WWW\u2026"}));
    // Whatever the cut, no drawn text reaches past the page's right edge.
    for (const PageLog::Item& t : page.texts())
        EXPECT_LE(t.x1 + page.textExtent(t.what).width, 4800) << t.what;
}

TEST_F(PrintGridTest, ALongNameKeepsItsEndWithinTheWidth) {
    const std::string path = "/home/diver/" + std::string(100, 'x') + "/wreck-42.jpg";
    // 600 pixels hold 20 characters of 30, so the path keeps its last 17 behind the three dots.
    EXPECT_EQ(common::fitEnd(page, path, 20 * 30), "..." + path.substr(path.size() - 17));
    // With width to spare, the count passed last decides alone.
    EXPECT_EQ(common::fitEnd(page, path, 2000 * 30, 20), "..." + path.substr(path.size() - 17))
        << "20 characters";
    EXPECT_EQ(common::fitEnd(page, "short.jpg", 20 * 30), "short.jpg");
    // fitStart keeps the beginning, and here adds no dots.
    EXPECT_EQ(common::fitStart(page, "abcdef", 3 * 30), "abc");
}

TEST_F(PrintGridTest, TheLogbookFooterNamesTheFileAndKeepsItsEndBesideTheLeftText) {
    common::LangStore store;
    store.append("MAINFORM_PRT041", "Printed by Pelagordin");
    common::WUtils texts;
    texts.Init(&store);
    // Only the file's name is printed, without the folders before it.
    grid.SetLogbookFooter(texts, "/home/diver/logs/Red Sea.LGB");
    grid.PrintPageFooter();
    EXPECT_EQ(page.textStrings(), (std::vector<std::string>{"Printed by Pelagordin", "Red Sea.LGB"}));

    page.items.clear();
    // A name too long for the line is cut at its start but still ends with .LGB against the right
    // edge. It begins at least 21 * 30 + 60 = 690 pixels in: the 21 characters of the left text
    // plus a clear cell.
    grid.SetLogbookFooter(texts, "/logs/" + std::string(200, 'n') + ".LGB");
    grid.PrintPageFooter();
    const std::vector<PageLog::Item> drawn = page.texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].what.substr(drawn[1].what.size() - 4), ".LGB");
    EXPECT_GE(drawn[1].x1, 21 * 30 + 60) << "a cell clear of the left text";
    EXPECT_EQ(drawn[1].x1 + page.textExtent(drawn[1].what).width, 4800);
}

TEST_F(PrintGridTest, RulesJoinTheCentresOfTheCellsBefore) {
    grid.PrintLine(0, 3, 81, 3);
    ASSERT_EQ(page.items.size(), 1u);
    const PageLog::Item& rule = page.items[0];
    EXPECT_EQ(rule.x1, -30);
    EXPECT_EQ(rule.y1, 250);
    EXPECT_EQ(rule.x2, 4830);
    EXPECT_EQ(rule.y2, 250);
}

TEST_F(PrintGridTest, FooterSitsOnTheLastLineUnderARule) {
    grid.SetFooterTexts("Pelagordin", "page 1");
    grid.PrintPageFooter();
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.items[0].what, "Pelagordin");
    EXPECT_EQ(page.items[0].x1, 0);
    EXPECT_EQ(page.items[0].y1, 6200);
    EXPECT_EQ(page.items[1].what, "page 1");
    EXPECT_EQ(page.items[1].x1, 4800 - 6 * 30) << "right-aligned to the 80th column";
    EXPECT_EQ(page.items[1].y1, 6200);
    EXPECT_EQ(page.items[2].what, "line");
    EXPECT_EQ(page.items[2].y1, 6198);
    EXPECT_EQ(page.items[2].x2, 4800);
}

// Every page of a job says which page it is of how many, between the program's line and the file's
// name, and the name still keeps its end beside them.
TEST_F(PrintGridTest, TheFooterNumbersThePageOfTheJob) {
    common::LangStore store;
    store.append("MAINFORM_PRT041", "Printed by Pelagordin");
    store.append("MAINFORM_PRT701", "page %d of %d");
    common::WUtils texts;
    texts.Init(&store);
    grid.SetLogbookFooter(texts, "/logs/" + std::string(200, 'n') + ".LGB");
    // The MAINFORM_PRT701 pattern gives "page 3 of 1192", 14 characters. It starts at least two
    // cells, 120 pixels, past the 630 pixels of the left text, and the name starts a cell past the
    // number's 420.
    grid.SetPageNumber(3, 1192);
    grid.PrintPageFooter();
    const std::vector<PageLog::Item> drawn = page.texts();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].what, "page 3 of 1192");
    EXPECT_GE(drawn[1].x1, 21 * 30 + 2 * 60) << "clear of the left text";
    EXPECT_EQ(drawn[2].what.substr(drawn[2].what.size() - 4), ".LGB");
    EXPECT_GE(drawn[2].x1, drawn[1].x1 + 14 * 30 + 60) << "the name a cell clear of the number";

    page.items.clear();
    // A count of 0 drops the number and leaves the other two texts.
    grid.SetPageNumber(0, 0);
    grid.PrintPageFooter();
    EXPECT_EQ(page.texts().size(), 2u) << "no number outside a job that counted its pages";
}

// A number too wide for its column is set smaller rather than cut or run over the rule.
TEST_F(PrintGridTest, ANumberTooWideForItsColumnIsSetSmaller) {
    // With scales set, each limit changes what PageLog measures; the list is cleared so it holds
    // only the limits this call asks for.
    page.scales = true;
    page.fontLimits.clear();
    // Seven characters at 30 would take 210 of the 150 pixels, so the first limit asked is at most
    // 150 / 6 = 25 a character. The last returns to 60, after which min(60, 30) gives back the 30
    // checked below.
    grid.PrintTextWithin(6, 5, "10011x ", 5 * 30);
    ASSERT_EQ(page.textStrings(), std::vector<std::string>{"10011x "}) << "every digit";
    ASSERT_GE(page.fontLimits.size(), 2u);
    EXPECT_LE(page.fontLimits.front(), 25) << "six characters in five of the font's widths";
    EXPECT_EQ(page.fontLimits.back(), 60) << "the grid's limit again";
    EXPECT_EQ(page.textExtent("x").width, 30);
}

TEST(PrintGrid, NothingIsDrawnWhileNoCanvasIsBound) {
    PrintGrid grid;
    // Without a canvas each of these calls draws nothing and the print area is empty.
    grid.PrintText(0, 0, "x");
    grid.PrintLine(0, 0, 1, 1);
    grid.PrintWordWrap(0, 0, 10, 10, "a b c");
    grid.PrintPageFooter();
    const PrintGrid::Rect area = grid.GetPrintArea();
    EXPECT_EQ(area.width + area.height, 0);

    PageLog page(4800, 6300, 60, 30);
    grid.SetPrintCanvas(&page, printFont);
    // Binding nullptr stops the drawing, but the cell figures from the last canvas remain.
    grid.SetPrintCanvas(nullptr, printFont);
    grid.PrintText(0, 0, "unbound");
    EXPECT_TRUE(page.items.empty());
    EXPECT_EQ(grid.GetCellWidth(), 60) << "the figures stay until the next binding";
}

struct BlockCase {
    const char* name;
    int right;  // left is column 2; with cells of 60 and characters of 30, 2 characters per column
    int bottom;
    // When true, a word may be broken at the line's end so that every line fills.
    bool cutWords;
    const char* text;
    std::vector<std::string> lines;  // drawn from line 5 down
};

// Runs each BlockCase on the 4800 x 6300 page of PrintGridTest.
class TextBlock : public PrintGridTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(TextBlock, WrapsAsTheLineLengthAllows) {
    const BlockCase& c = GetParam();
    grid.PrintTextBlock(2, 5, c.right, c.bottom, c.text, c.cutWords);
    const std::vector<PageLog::Item> drawn = page.texts();
    ASSERT_EQ(drawn.size(), c.lines.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].what, c.lines[i]) << "line " << i;
        EXPECT_EQ(drawn[i].x1, 120);
        EXPECT_EQ(drawn[i].y1, (5 + static_cast<int>(i)) * 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrintGrid, TextBlock,
    testing::Values(
        BlockCase{
            "WordsFillALineWhileTheyFitWithABlankToSpare", 7, 20, false, "abc defgh ij", {"abc defgh", "ij"}},
        BlockCase{"AWordLongerThanALineRunsOnOverTheNextLines",
                  7,
                  20,
                  false,
                  "ab abcdefghijklmnopqrstuvwxy xy",
                  {"ab", "abcdefghij", "klmnopqrst", "uvwxy xy"}},
        BlockCase{"ALongWordIsCutOnlyWhenTheBlockIsFullWithTheMarkInside",
                  7,
                  6,
                  false,
                  "abcdefghijklmnopqrstuvwxyz",
                  {"abcdefghij", "klmnopqrs\u2026"}},
        BlockCase{"CutWordsFillEveryLine",
                  7,
                  20,
                  true,
                  "abcdefghijklmnopqrstuvwxyz",
                  {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        BlockCase{"ACutWordContinuesAfterTheBufferedWords",
                  7,
                  20,
                  true,
                  "abc defghijklmnop",
                  {"abc defghi", "jklmnop"}},
        BlockCase{"ALongRemainderIsCutAgain",
                  5,
                  20,
                  true,
                  "abcdefghijklmnopq rs",
                  {"abcdef", "ghijkl", "mnopq", "rs"}},
        BlockCase{
            "PrintingStopsAfterTheBottomLineAndSaysSo", 4, 6, false, "aa bb cc dd ee ff", {"aa", "bb\u2026"}},
        BlockCase{"ALineBreakStartsALineAndGluesNoSentences",
                  20,
                  20,
                  false,
                  "Prvni odstavec.\r\nDruhy odstavec.\n\nTreti.",
                  {"Prvni odstavec.", "Druhy odstavec.", "", "Treti."}},
        BlockCase{"TheEditBoxsSoftBreaksAreNoBreaksOnPaper",
                  20,
                  20,
                  false,
                  "one two \r\r\nthree\r\nfour",
                  {"one two three", "four"}},
        BlockCase{"EmptyLinesAtTheEndAreNoCut", 20, 6, false, "one\ntwo\n\n\n", {"one", "two"}},
        BlockCase{"AParagraphBeyondTheBottomIsACut", 20, 6, false, "one\ntwo\nthree", {"one", "two\u2026"}},
        BlockCase{"TwoBlanksKeepAnEmptyWord", 7, 20, false, "ab  cd", {"ab  cd"}},
        BlockCase{"ApostrophesQuotesAndBackslashesArePrintedAsTyped",
                  20,
                  20,
                  false,
                  "Don't: \"he'll\" 'c\\d'",
                  {"Don't: \"he'll\" 'c\\d'"}},
        BlockCase{
            "AnUnpairedApostropheJoinsNoWords", 7, 20, false, "Jan's camera is", {"Jan's", "camera is"}},
        BlockCase{
            "ATabPartsWordsAsABlankDoes", 7, 20, false, "Col1\tCol15\tCol3\tx", {"Col1", "Col15", "Col3 x"}},
        BlockCase{"ATabPartsCutWordsToo", 7, 20, true, "ab\tcdefghijkl", {"ab cdefghi", "jkl"}}),
    [](const testing::TestParamInfo<BlockCase>& param) { return std::string(param.param.name); });

// A long word in a block of a few rows: each row measures about its own length and the rows past
// the block are never laid out, so the work stays the same however long the text runs on (it grew
// with the square of the text's length and the whole text was wrapped).
TEST_F(PrintGridTest, ALongTextCostsABlockOnlyTheRowsItShows) {
    // Every case holds far more than its block shows, so each layout is cut and has bottom - 5 + 1
    // rows.
    const struct {
        const char* name;
        int bottom;
        bool cutWords;
        std::string text;
    } cases[] = {
        {"one word, one row", 5, false, std::string(200000, 'x')},
        {"one word, six rows", 10, false, std::string(200000, 'x')},
        {"one word, cut words", 10, true, "ab " + std::string(200000, 'x')},
        {"many words", 10, false,
         [] {
             std::string t;
             while (t.size() < 200000) t += "word ";
             return t;
         }()},
        {"many lines", 10, false,
         [] {
             std::string t;
             while (t.size() < 200000) t += "line\n";
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since PageLog adds up every byte it measures.
        page.measuredBytes = 0;
        // Columns 2 to 40 give 38 cells of 60, 2280 pixels, so 76 characters of 30 a row; bottom 5
        // gives one row and bottom 10 gives six.
        const PrintGrid::BlockLayout layout = grid.LayoutTextBlock(2, 5, 40, c.bottom, c.text, c.cutWords);
        EXPECT_EQ(layout.lines.size(), static_cast<std::size_t>(c.bottom - 5 + 1));
        EXPECT_TRUE(layout.cut);
        // 76 characters a row: a few dozen measures of a row or two each, row by row.
        EXPECT_LT(page.measuredBytes, 200LL * 76 * 2 * static_cast<long long>(layout.lines.size() + 1))
            << page.measuredBytes;
    }
}

TEST(PrintGrid, ABlockWithoutCharacterWidthOrWithoutWidthPrintsNothing) {
    // A font 0 wide leaves no characters per line, and a right column at or left of the left
    // column leaves no width; each draws nothing.
    PageLog narrow(4800, 6300, 60, 0);
    PrintGrid grid;
    grid.SetPrintCanvas(&narrow, printFont);
    grid.PrintWordWrap(0, 0, 10, 10, "text");
    PageLog page(4800, 6300, 60, 30);
    grid.SetPrintCanvas(&page, printFont);
    grid.PrintWordWrap(10, 0, 5, 10, "text");
    grid.PrintWordWrap(10, 0, 10, 10, "text");
    EXPECT_TRUE(narrow.items.empty());
    EXPECT_TRUE(page.items.empty());
}

TEST_F(PrintGridTest, BlockLinesBelowThePageAreSkippedAndTheBlockGoesOn) {
    grid.PrintWordWrap(0, 61, 2, 70, "ab cd ef");
    EXPECT_EQ(page.textStrings(), (std::vector<std::string>{"ab", "cd"})) << "line 63 lies below the footer";
}

// 5 March 2003, 14:07 and the seconds given, in local time.
std::uint32_t startOn5March2003At1407(int seconds) {
    std::tm local{};
    local.tm_year = 2003 - 1900;
    // tm_mon counts from 0, so 2 is March.
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = seconds;
    // -1 lets mktime decide whether summer time applies; the result, seconds since the epoch, is
    // cast to 32 bits.
    local.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&local));
}

TEST_F(PrintGridTest, DiveHeaderNamesTheLogbookDateAreaSiteAndAltitude) {
    common::LangStore texts;
    texts.append("GLOBAL_PRT066", "Logbook:");
    texts.append("GLOBAL_PRT067", "%d|%s|%d|%d|%d");
    texts.append("GLOBAL_PRT068", "Area:");
    texts.append("GLOBAL_PRT069", "Site:");
    texts.append("GLOBAL_PRT070", "Altitude:");
    texts.append("GLOBAL_PRT002", " (class)");
    texts.append("GLOBAL_STR062", "1000-2000 m");
    common::WUtils helper;
    helper.Init(&texts);

    logbook::DiveRecord dive;
    dive.startTime = startOn5March2003At1407(0);
    dive.area = "Egypt";
    dive.site = "Ras Mohammed";
    dive.altitudeClass = 2;

    grid.PrintDiveHeader(&dive, "/home/diver/logs/Pelagordin.LGB", helper);
    const std::vector<PageLog::Item> drawn = page.texts();
    ASSERT_EQ(drawn.size(), 5u);
    const std::vector<std::string> expected = {
        "Logbook: Pelagordin.LGB", "5|" + helper.names().MonthNames[2] + "|2003|14|7", "Area: Egypt",
        "Site: Ras Mohammed", "Altitude: 1000-2000 m (class)"};
    const int lines[] = {1, 3, 4, 5, 6};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].what, expected[i]);
        EXPECT_EQ(drawn[i].x1, 120) << "column 2";
        EXPECT_EQ(drawn[i].y1, lines[i] * 100);
    }
    int rules = 0;
    for (const PageLog::Item& item : page.items) {
        if (item.what != "line") continue;
        EXPECT_TRUE(item.y1 == 250 || item.y1 == 750) << item.y1;
        ++rules;
    }
    EXPECT_EQ(rules, 2);

    page.items.clear();
    // A null dive draws nothing, not even the rules.
    grid.PrintDiveHeader(nullptr, "x.LGB", helper);
    EXPECT_TRUE(page.items.empty());
}

// The altitude line gives the altitude the dive was made at where the record has one (-1: none),
// else its class's range, else the caption alone; a printout may add its own word after it.
TEST_F(PrintGridTest, DiveHeaderGivesTheDivesOwnAltitudeBeforeItsClass) {
    common::LangStore texts;
    texts.append("GLOBAL_PRT070", "Altitude:");
    texts.append("GLOBAL_PRT002", " m asl");
    texts.append("GLOBAL_STR061", "0 - 900");
    common::WUtils helper;
    helper.Init(&texts);
    struct Case {
        std::int32_t altitude;
        std::int32_t altitudeClass;
        std::string_view note;
        std::string line;
    };
    // 0 and -430 count as altitudes and print as numbers. Class 0 with no altitude leaves the
    // caption without the suffix, and the note follows the suffix.
    const Case cases[] = {
        {2000, 1, {}, "Altitude: 2000 m asl"},
        {-1, 1, {}, "Altitude: 0 - 900 m asl"},
        {0, 1, {}, "Altitude: 0 m asl"},
        {-430, 0, {}, "Altitude: -430 m asl"},
        {-1, 0, {}, "Altitude:"},
        {2000, 1, "; set 1751-2700", "Altitude: 2000 m asl; set 1751-2700"},
    };
    for (const Case& c : cases) {
        logbook::DiveRecord dive;
        dive.altitude = c.altitude;
        dive.altitudeClass = c.altitudeClass;
        page.items.clear();
        grid.PrintDiveHeader(&dive, "Pelagordin.LGB", helper, c.note);
        const std::vector<std::string> drawn = page.textStrings();
        ASSERT_EQ(drawn.size(), 5u);
        EXPECT_EQ(drawn[4], c.line);
    }
}

// The header shows the minute the dive tree shows: 14:07:30 reads 14:08.
TEST_F(PrintGridTest, DiveHeaderRoundsTheStartToTheMinuteAsTheTreeDoes) {
    common::LangStore texts;
    texts.append("GLOBAL_PRT067", "%d|%s|%d|%d|%d");
    common::WUtils helper;
    helper.Init(&texts);
    logbook::DiveRecord dive;
    // 30 seconds past 14:07 must read 14:08, by the same 30-second rule as RoundToMinute.
    dive.startTime = startOn5March2003At1407(30);
    grid.PrintDiveHeader(&dive, "Pelagordin.LGB", helper);
    const std::vector<std::string> drawn = page.textStrings();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], "5|" + helper.names().MonthNames[2] + "|2003|14|8");
}

}  // namespace
