#include "pages/logic/attachments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/wutils.h"
#include "pages/logic/recordingcanvas.h"
#include "testsupport/tempdir.h"

namespace {

using common::PictureSize;
using logbook::DiveRecord;
using pages::Point;

TEST(AttachedFiles, FileClassesFollowTheSearchInThePatternLists) {
    const std::pair<const char*, int> cases[] = {
        {"/x/readme", pages::FileClassOther},    {"/x/NOTES.TXT", pages::FileClassDocument},
        {"/x/run.bat", pages::FileClassProgram}, {"/x/a.jpeg", pages::FileClassPicture},
        {"/x/a.jp", pages::FileClassPicture},    {"/x/a.wr", pages::FileClassDocument},
        {"/x/a.zip", pages::FileClassOther},     {"/x/a.Tiff", pages::FileClassPicture},
        {"/x.bat/file", pages::FileClassOther},  {"/x/a.t", pages::FileClassPicture},  // ".t" is in "*.tga"
    };
    for (const auto& [path, fileClass] : cases) EXPECT_EQ(pages::FileClassOf(path), fileClass) << path;
}

TEST(AttachedFiles, IdsComeFromTheDivesCounterAndAreNeverGivenTwice) {
    DiveRecord dive;
    EXPECT_EQ(pages::AttachFile(dive, "/a"), 1);
    EXPECT_EQ(pages::AttachFile(dive, "/b"), 2);
    EXPECT_TRUE(pages::RemoveAttachment(dive, 2));
    EXPECT_EQ(pages::AttachFile(dive, "/c"), 3);
    EXPECT_EQ(dive.lastAttachmentId, 3);
    ASSERT_EQ(dive.attachments.size(), 2u);
    EXPECT_EQ(dive.attachments[1].path, "/c") << "appended at the tail";
    EXPECT_FALSE(pages::RemoveAttachment(dive, 2)) << "gone already";
}

TEST(AttachedFiles, RemovingClearsOnlyTheLinksToThatAttachment) {
    DiveRecord dive;
    (void)pages::AttachFile(dive, "/a");
    (void)pages::AttachFile(dive, "/b");
    dive.samples.resize(4);
    dive.samples[0].attachmentId = 1;
    dive.samples[1].attachmentId = 2;
    dive.samples[3].attachmentId = 1;
    ASSERT_TRUE(pages::RemoveAttachment(dive, 1));
    EXPECT_EQ(dive.samples[0].attachmentId, 0);
    EXPECT_EQ(dive.samples[1].attachmentId, 2);
    EXPECT_EQ(dive.samples[3].attachmentId, 0);
}

// A file is attached once, whatever way leads to it; a name differing only in case is another file.
TEST(AttachedFiles, AFileAttachedAlreadyIsKnownByTheFileNotItsName) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    fs::create_directories(dir.file("x"));
    testsupport::writeFile(dir.file("x/img.jpg"), "small picture");
    testsupport::writeFile(dir.file("x/IMG.JPG"), "LARGE PICTURE");
    fs::create_symlink(dir.file("x/img.jpg"), dir.file("link.jpg"));
    DiveRecord dive;
    (void)pages::AttachFile(dive, dir.file("x/img.jpg"));
    (void)pages::AttachFile(dive, "/gone/away.jpg");
    struct Case {
        std::string path;
        bool attached;
    };
    for (const Case& c : {Case{dir.file("x/img.jpg"), true}, Case{dir.file("x/../x/img.jpg"), true},
                          Case{dir.file("link.jpg"), true}, Case{dir.file("x/IMG.JPG"), false},
                          Case{"/gone/away.jpg", true}, Case{"/GONE/AWAY.JPG", false}}) {
        EXPECT_EQ(pages::IsAttached(dive, c.path), c.attached) << c.path;
    }
}

// Files chosen together are told apart as one at a time are, also from each other: the first of
// several ways to one file is attached, the others and the dive's own files are left.
TEST(AttachedFiles, FilesChosenTogetherAreKnownByTheFileAndEachTakenOnce) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    fs::create_directories(dir.file("x"));
    testsupport::writeFile(dir.file("x/img.jpg"), "small picture");
    testsupport::writeFile(dir.file("x/IMG.JPG"), "LARGE PICTURE");
    testsupport::writeFile(dir.file("x/new.jpg"), "new picture");
    fs::create_symlink(dir.file("x/new.jpg"), dir.file("link.jpg"));
    const std::vector<std::string> attached{dir.file("x/img.jpg"), "/gone/away.jpg"};
    const std::vector<std::string> chosen{
        dir.file("x/../x/img.jpg"),  // attached already
        dir.file("link.jpg"),        // 1: new.jpg by a link
        dir.file("x/IMG.JPG"),       // 2: another file
        dir.file("x/new.jpg"),       // new.jpg again
        "/gone/./away.jpg",          // attached already, missing
        "/GONE/AWAY.JPG",            // 5: another missing file
        "/GONE/AWAY.JPG",
    };
    EXPECT_EQ(pages::FilesToAttach(attached, chosen), (std::vector<std::size_t>{1, 2, 5}));
    EXPECT_TRUE(pages::FilesToAttach(attached, {}).empty());
    EXPECT_EQ(pages::FilesToAttach({}, {dir.file("x/img.jpg")}), (std::vector<std::size_t>{0}));
}

TEST(Slideshows, TheSmallSlideshowRunsToTheEndShowsNothingOnceAndStartsAgain) {
    int item = -1;
    std::vector<int> seen;
    for (int tick = 0; tick < 8; ++tick) seen.push_back(item = pages::NextSmallSlideshowItem(item, 3));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, -1, 0, 1, 2, -1}));
    EXPECT_EQ(pages::NextSmallSlideshowItem(1, 0), -1);
}

TEST(Slideshows, ATickTriesEachItemOnceAndWrapsFromTheLast) {
    // Pictures at positions 1 and 3 of five; the show starts on the last picture.
    const std::set<int> pictures{1, 3};
    int index = 3;
    std::vector<int> tried;
    auto show = [&](int position) {
        tried.push_back(position);
        return pictures.count(position) > 0;
    };
    EXPECT_EQ(pages::SlideshowTick(index, 5, show), 3);
    EXPECT_EQ(pages::SlideshowTick(index, 5, show), 1) << "past the end, round to the first picture";
    EXPECT_EQ(tried, (std::vector<int>{3, 4, 0, 1}));
    EXPECT_EQ(index, 2);

    // One picture among texts: shown again at every tick.
    index = 0;
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(pages::SlideshowTick(index, 4, [](int p) { return p == 2; }), 2);

    // Nothing loads: one pass over the list, no more.
    tried.clear();
    index = 2;
    EXPECT_EQ(pages::SlideshowTick(index, 4,
                                   [&](int p) {
                                       tried.push_back(p);
                                       return false;
                                   }),
              -1);
    EXPECT_EQ(tried, (std::vector<int>{2, 3, 0, 1}));
}

TEST(Slideshows, PicturesAreFittedAndCentredOnTheScreen) {
    struct Case {
        PictureSize screen, picture, shown;
        Point at;
    };
    const Case cases[] = {
        {{1024, 768}, {2048, 1024}, {1024, 512}, {0, 128}},
        {{1024, 768}, {512, 1536}, {256, 768}, {384, 0}},
        {{1024, 256}, {2048, 1024}, {512, 256}, {256, 0}},
        {{1024, 768}, {640, 480}, {640, 480}, {192, 144}},
    };
    for (const Case& c : cases) {
        const PictureSize shown = common::FitPicture(c.picture, c.screen);
        EXPECT_EQ(shown, c.shown) << c.picture.width << " x " << c.picture.height;
        EXPECT_EQ(pages::CentreIn(shown, 0, 0, c.screen), c.at);
    }
    // The preview area's centre: a 1600 x 1200 picture in a 400 x 400 area at (10, 20).
    EXPECT_EQ(pages::CentreIn({400, 300}, 10, 20, {400, 400}), (Point{10, 20 + 200 - 150}));
}

TEST(Wallpaper, OnlyTheLongerSideIsFittedToTheScreen) {
    const std::pair<PictureSize, PictureSize> cases[] = {
        {{2048, 1024}, {1024, 512}},
        {{1024, 2048}, {384, 768}},
        {{800, 600}, {800, 600}},
        {{4096, 1024}, {1024, 256}},
        {{2048, 1792}, {1024, 896}},
        // A long thin picture keeps a pixel across.
        {{8000, 4}, {1024, 1}},
        {{3, 6000}, {1, 768}},
    };
    for (const auto& [picture, fitted] : cases) EXPECT_EQ(pages::FitWallpaper(picture, {1024, 768}), fitted);
}

TEST(Wallpaper, TheFileNameIsAPlainNameAndNeverReplacesAFile) {
    EXPECT_EQ(pages::WallpaperBaseName("Pelagordin tapeta"), "Pelagordin tapeta");
    EXPECT_EQ(pages::WallpaperBaseName("../../etc/passwd"), "passwd");
    EXPECT_EQ(pages::WallpaperBaseName("C:\\WINDOWS\\evil"), "evil");
    EXPECT_EQ(pages::WallpaperBaseName(".."), "Wallpaper");
    EXPECT_EQ(pages::WallpaperBaseName(".hidden"), "hidden");
    EXPECT_EQ(pages::WallpaperBaseName("a\nb*?"), "ab");
    EXPECT_EQ(pages::WallpaperBaseName(""), "Wallpaper");

    std::set<std::string> existing;
    auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    EXPECT_EQ(pages::WallpaperTarget("/prog/", "W", exists), "/prog/W.BMP");
    existing.insert("/prog/W.BMP");
    EXPECT_EQ(pages::WallpaperTarget("/prog/", "W", exists), "/prog/W[1].BMP");
    existing.insert("/prog/W[1].BMP");
    EXPECT_EQ(pages::WallpaperTarget("/prog/", "W", exists), "/prog/W[2].BMP");
    EXPECT_EQ(pages::WallpaperTarget("/prog/", "W", [](const std::string&) { return true; }),
              "/prog/W[100000].BMP");
}

TEST(QuickView, TheWindowIsCentredOnTheClickAndKeptOnTheScreen) {
    const PictureSize screen{1024, 768};
    EXPECT_EQ(pages::QuickViewPlace({10, 5}, {200, 100}, screen), (Point{0, 0}));
    EXPECT_EQ(pages::QuickViewPlace({1020, 760}, {200, 100}, screen), (Point{824, 668}));
    EXPECT_EQ(pages::QuickViewPlace({500, 400}, {201, 101}, screen), (Point{400, 350}));
}

TEST(AttachmentListPrintout, FiftyOnePathsAPageOnLinesNineToFiftyNine) {
    DiveRecord dive;
    for (int i = 0; i < 120; ++i) (void)pages::AttachFile(dive, "/photos/dive-" + std::to_string(i) + ".jpg");
    pages::RecordingCanvas page{8000, 6300, {100, 100}};
    common::PrintGrid grid;
    grid.SetPrintCanvas(&page, common::Font{"10.Courier New", true});
    common::WUtils texts;
    std::vector<std::size_t> pathsPerPage;
    std::size_t before = 0;
    auto countPaths = [&] {
        std::size_t n = 0;
        for (const std::string& t : page.texts()) n += t.rfind("/photos/", 0) == 0;
        pathsPerPage.push_back(n - before);
        before = n;
    };
    const int pages =
        pages::PrintAttachmentList(grid, texts, dive, "/logs/my.LGB", "Attached files", countPaths);
    countPaths();
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(pathsPerPage, (std::vector<std::size_t>{51, 51, 18}));

    const int cellW = grid.GetCellWidth();
    const int cellH = grid.GetCellHeight();
    const auto* first = page.findText("/photos/dive-0.jpg");
    const auto* last = page.findText("/photos/dive-50.jpg");
    const auto* next = page.findText("/photos/dive-51.jpg");
    ASSERT_TRUE(first && last && next);
    EXPECT_EQ(first->x1, 8 * cellW) << "column 8";
    EXPECT_EQ(first->y1, 9 * cellH) << "line 9";
    EXPECT_EQ(last->y1, 59 * cellH) << "line 59";
    EXPECT_EQ(next->y1, 9 * cellH) << "a new page starts at line 9 again";
    EXPECT_NE(page.findText("Attached files"), nullptr);

    DiveRecord empty;
    page.clear();
    EXPECT_EQ(pages::PrintAttachmentList(grid, texts, empty, "", "Attached files", [] {}), 0);
    EXPECT_TRUE(page.ops().empty());
}

// Paths too long for their line (photos of the same camera in one folder a day, a folder name or a
// file name longer than a line, a path longer than a page) are printed whole: each goes on over the
// lines below, broken after a folder separator unless a name fills its line, its further lines set
// in by two columns; no line reaches the frame's right rule; a path that fits a page is never parted
// by a page's end; a short path prints whole on its own line. Read back in order, the lines give
// every path as it was attached.
TEST(AttachmentListPrintout, APathTooLongForItsLineGoesOnWholeOverTheLinesBelow) {
    const struct {
        const char* name;
        int charWidth;  // the cells are 100 wide
    } fonts[] = {{"a font as wide as a cell", 100}, {"a small font", 30}};
    std::vector<std::string> paths = {"/short/reef.jpg"};
    for (int day = 1; day <= 30; ++day) {
        paths.push_back("/home/potapec/Obr\u00e1zky/Dovolen\u00e1 2024 \u2013 Rud\u00e9 mo\u0159e/Den " +
                        std::to_string(100 + day).substr(1) +
                        " \u2013 ponor u vraku Teti/DCIM/100CANON/IMG_0001.JPG");
    }
    for (int i = 0; i < 3; ++i)
        paths.push_back("/media/card-" + std::to_string(i) + "/" + std::string(300, 'f') + "/IMG_0001.JPG");
    paths.push_back("/photos/" + std::string(250, 'n') + ".jpg");  // a file name longer than a line
    paths.push_back("C:\\Fotky\\Den 01\\" + std::string(200, 'w') + "\\IMG_0002.JPG");
    paths.push_back("/deep/" + std::string(6000, 'p') + ".jpg");  // longer than a page
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        DiveRecord dive;
        for (const std::string& path : paths) (void)pages::AttachFile(dive, path);
        pages::RecordingCanvas page{8000, 6300, {font.charWidth, 100}};
        common::PrintGrid grid;
        grid.SetPrintCanvas(&page, common::Font{"10.Courier New", true});
        common::WUtils texts;
        const int cellW = grid.GetCellWidth();
        const int cellH = grid.GetCellHeight();
        std::vector<std::size_t> pageStarts;
        const int pageCount = pages::PrintAttachmentList(grid, texts, dive, "/logs/my.LGB", "Attached files",
                                                         [&] { pageStarts.push_back(page.ops().size()); });
        EXPECT_EQ(pageCount, static_cast<int>(pageStarts.size()) + 1);
        const int rightRule = 80 * cellW - cellW / 2;
        struct Printed {
            std::string path;
            std::vector<const pages::RecordingCanvas::Op*> lines;
        };
        std::vector<Printed> printed;
        const std::vector<pages::RecordingCanvas::Op> drawn = page.ops(pages::RecordingCanvas::Op::Text);
        for (const auto& op : drawn) {
            if (op.y1 < 9 * cellH || op.y1 > 59 * cellH) continue;
            if (op.x1 == 8 * cellW) {
                printed.push_back({op.text, {&op}});
            } else if (op.x1 == 10 * cellW) {
                ASSERT_FALSE(printed.empty()) << op.text;
                printed.back().path += op.text;
                printed.back().lines.push_back(&op);
            }
        }
        ASSERT_EQ(printed.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].substr(0, 60));
            EXPECT_EQ(printed[i].path, paths[i]) << "the path whole, nothing cut out";
            const auto& lines = printed[i].lines;
            EXPECT_EQ(lines.size() == 1, page.textExtent(paths[i]).width <= 71 * cellW);
            for (std::size_t l = 0; l < lines.size(); ++l) {
                const std::string& text = lines[l]->text;
                const int end = lines[l]->x1 + page.textExtent(text).width;
                EXPECT_LT(end, rightRule) << text;
                // A line ends after a separator, or is full with a name too long for a line.
                if (l + 1 < lines.size() && text.back() != '/' && text.back() != '\\') {
                    EXPECT_GT(end, rightRule - 2 * cellW)
                        << "broken inside a name only where it is full: " << text;
                }
                // A path fits a page here, but for the last one: its lines follow each other.
                if (l > 0 && i + 1 < paths.size()) {
                    EXPECT_EQ(lines[l]->y1, lines[l - 1]->y1 + cellH) << text;
                }
            }
        }
        // Thirty photos of thirty days read as thirty different starts of lines and paths.
        std::set<std::string> days;
        for (std::size_t i = 1; i <= 30; ++i) days.insert(printed[i].path);
        EXPECT_EQ(days.size(), 30u);
    }
}

}  // namespace

TEST(FilePreviewText, UTF8IsKeptAndAnythingElseIsReadAsCodePage1250) {
    struct Case {
        std::string bytes;
        bool cut;
        std::string text;
    };
    const Case cases[] = {
        {"Potápění", false, "Potápění"},
        {"Pot\xE1p\xECn\xED", false, "Potápění"},  // the same word in code page 1250
        {"Hloubka 20 m", false, "Hloubka 20 m"},
        {"Potápě\xC5", true, "Potápě"},           // the file goes on past a split "ň"
        {"Potápě\xC5", false, "PotĂˇpÄ›Ĺ"},       // a whole file with a broken end is not UTF-8
        {"Pot\xE1p\xECn\xED", true, "Potápění"},  // a cut code page 1250 text stays code page 1250
    };
    for (const Case& c : cases) EXPECT_EQ(pages::PreviewText(c.bytes, c.cut), c.text) << c.bytes;
}

TEST(FilePreviewText, LinesLongerThanThePreviewShowsAreCutByCharacters) {
    struct Case {
        std::string text;
        std::string cut;
    };
    const Case cases[] = {
        {"short\nlines\n", "short\nlines\n"},
        {"abcde\nabcdef\nabcdefg", "abcde\nabcde ...\nabcde ..."},
        {"ěščřžý", "ěščřž ..."},  // five letters of two bytes each are five characters
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pages::CutPreviewText(c.text, 5), c.cut) << c.text;
}

TEST(FilePreviewText, TextsOfMoreLinesThanThePreviewHoldsAreCutByLines) {
    struct Case {
        std::string text;
        std::string cut;
    };
    const Case cases[] = {
        {"one\ntwo\nthree", "one\ntwo\nthree"},
        {"one\ntwo\nthree\n", "one\ntwo\nthree\n"},
        {"one\ntwo\nthree\n\n", "one\ntwo\nthree\n..."},
        {"one\ntwo\nthree\nfour\nfive", "one\ntwo\nthree\n..."},
        {std::string(262'144, '\n'), "\n\n\n..."},
        {"abcdefgh\nb\nc\nd", "abcde ...\nb\nc\n..."},
    };
    for (const Case& c : cases) EXPECT_EQ(pages::CutPreviewText(c.text, 5, 3), c.cut) << c.text.substr(0, 40);
    const std::string newlines(262'144, '\n');
    const std::string cut = pages::CutPreviewText(newlines);
    EXPECT_EQ(static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n')), pages::maxPreviewLines);
}
