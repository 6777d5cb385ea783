// The print grid on real paper sizes: the default print font and a font the user chose too large
// are drawn no taller than a cell, so that all 63 lines and the footer fit the page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/printgrid.h"
#include "pages/logic/recordingcanvas.h"

namespace {

using pages::RecordingCanvas;

struct Paper {
    const char* name;
    double widthInches;
    double heightInches;
    int dpi;
};

int pixels(double points, int dpi) {
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

// "SystemFixed" is the system's fixed font at 10 points: a line of it is 13.6 points high and an
// average character 6 points wide, more than A4's height / 63 (13.37 points) and Letter's
// (12.57 points). "20.Courier New" stands for a font the user chose far too large.
class GridOnPaper : public testing::TestWithParam<Paper> {};

TEST_P(GridOnPaper, EveryLineAndTheFooterFitThePageWhateverTheFont) {
    const Paper paper = GetParam();
    const int width = static_cast<int>(paper.widthInches * paper.dpi);
    const int height = static_cast<int>(paper.heightInches * paper.dpi);
    for (const char* font : {"SystemFixed", "20.Courier New"}) {
        const double points = std::string(font) == "SystemFixed" ? 10.0 : 20.0;
        RecordingCanvas canvas(width, height,
                               {pixels(0.6 * points, paper.dpi), pixels(1.36 * points, paper.dpi)});
        common::PrintGrid grid;
        grid.SetPrintCanvas(&canvas, {font, true});

        const common::FontMetrics metrics = canvas.fontMetrics();
        EXPECT_LE(metrics.height, grid.GetCellHeight()) << font;
        EXPECT_LE(grid.GetCellHeight() * common::PrintGrid::lines, height) << font;
        EXPECT_LE(grid.GetCellWidth() * common::PrintGrid::columns, width) << font;

        grid.SetFooterTexts("left", "right");
        grid.PrintPageFooter();
        grid.PrintText(0, 61, "last line");
        ASSERT_NE(canvas.findText("last line"), nullptr) << font << ": line 61 is on the page";
        EXPECT_LE(canvas.findText("last line")->y1 + metrics.height, grid.pageHeight()) << font;
        EXPECT_LE(canvas.findText("right")->y1 + metrics.height, height) << font << ": the footer fits";
        EXPECT_LE(canvas.findText("right")->x1 + canvas.textExtent("right").width, width) << font;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Papers, GridOnPaper,
    testing::Values(Paper{"A4_300dpi", 8.27, 11.69, 300}, Paper{"A4_1200dpi", 8.27, 11.69, 1200},
                    Paper{"Letter_300dpi", 8.5, 11.0, 300}, Paper{"Letter_1200dpi", 8.5, 11.0, 1200}),
    [](const testing::TestParamInfo<Paper>& paper) { return std::string(paper.param.name); });

}  // namespace
