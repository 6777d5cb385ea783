// The printout of the decompression page: one page on the print grid that mirrors what the page
// shows at its cursor, the dive header of the dive pages, a frame, the decompression icon and the
// page's figures as rows of captions, values and units. It prints the texts the page shows, so the
// caller hands them over as read from its controls; it borrows the grid and the texts for the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/printgrid.h"
#include "logbook/diverecord.h"

namespace common {
class Texts;
}

namespace deco {

// What the decompression page shows, by the names of its controls.
struct DecoPageTexts {
    std::string label_18;  // no-decompression or decompression
    std::string label_21;  // repetitive group
    std::string label_lendiv;
    std::string label_33;
    std::string label_depthdiv;
    std::string groupb_2;
    std::string label_3, label_4, label_5, label_6, label_7, label_8, label_9;
    std::string label_12, label_13, label_14, label_15, label_16, label_17;
    std::string label_22, label_23, label_24, label_25, label_26, label_27;
    std::string label_28, label_29, label_30, label_31;
    bool label_14Visible = false;
    bool label_16Visible = false;
    bool lb_1Visible = false;
    std::vector<std::string> lb_1;
    std::vector<std::string> lb_2;
    bool noDecoIcon = true;  // the picture shows the no-decompression icon
    // The figures are those of the start of the final ascent, not of the cursor.
    bool fromAscentStart = false;
    // After the dive's altitude in the header: the table set that judged it (empty: none did).
    std::string altitudeNote;
};

// The k-th word (from 1) of text split at blanks; a quoted part (double or single quotes) stays
// one word, without its quotes. Empty when there is no such word.
std::string wordOf(std::string_view text, int k);

// The page's icon: a green square with a check mark for a no-decompression dive, a red one with a
// bar for a decompression dive. On any canvas: the page's picture and the printout.
void drawDecoIcon(common::Canvas& canvas, int x, int y, int size, bool noDeco);

// Lays the page out on the grid bound to a canvas (footer of the open logbook, dive header, frame,
// icon, rows), with the printout's own words from texts.
void printDecoPage(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                   const std::string& logbookPath, const DecoPageTexts& page);

}  // namespace deco
