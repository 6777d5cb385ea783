/*
 * Turns an import's counts and refused dives into the texts of the report window: a count with an
 * ending that depends on the number, a reason text for each refusal code, and a local start date.
 * reportRows calls the reason and date helpers for each reject it keeps, taking the language
 * strings and month names from the texts object.
 */
#include "exchange/logic/importreport.h"

#include <algorithm>
#include <ctime>

#include "common/checkedformat.h"
#include "common/nametables.h"
#include "common/numberformat.h"

namespace exchange {

std::string importCountText(const common::Texts& w, int n) {
    std::string text = common::formatText(w.GetLangText("IMPORTWIN_STR001"), n);
    // Compared as unsigned: a negative count takes the ending of large numbers.
    const auto u = static_cast<unsigned>(n);
    // Example: n = 3 takes STR002, n = 1 takes no ending, and n = 0 or 7 take STR003; n = -1
    // becomes a huge unsigned value and also takes STR003.
    if (u >= 2 && u <= 4)
        text += w.GetLangText("IMPORTWIN_STR002");
    else if (u != 1)
        text += w.GetLangText("IMPORTWIN_STR003");
    return text;
}

std::string rejectReasonText(const common::Texts& w, int reason) {
    switch (reason) {
        case REJECT_OVERLAPS:
            return w.GetLangText("IMPORTWIN_STR120");
        case REJECT_NO_DIVE:
            return w.GetLangText("IMPORTWIN_STR121");
        case REJECT_NOT_NEWER:
            return w.GetLangText("IMPORTWIN_STR122");
        case REJECT_OUT_OF_RANGE:
            return w.GetLangText("IMPORTWIN_STR123");
        case REJECT_PROFILE_CUT:
            return w.GetLangText("IMPORTWIN_STR550");
        default:
            // Any other code, including the 0 of a default ImportReject, gets the generic text.
            return w.GetLangText("IMPORTWIN_STR004");
    }
}

std::string rejectDateText(std::uint32_t startTime, const common::NameTables& names) {
    std::tm t{};
    (void)common::StartMinute(startTime, t);
    // The modulo keeps the index inside a non-empty month table even if tm_mon lies outside it.
    const std::string& month = names.MonthNames[static_cast<std::size_t>(t.tm_mon) % names.MonthNames.size()];
    // tm_year counts from 1900, and %2d pads the hour with a space, so 9:05 shows as " 9:05".
    return common::formatText("%02d. %s %04d - %2d:%02d", t.tm_mday, month, t.tm_year + 1900, t.tm_hour,
                              t.tm_min);
}

std::vector<ReportRow> reportRows(const common::Texts& texts, const std::vector<ImportReject>& rejects,
                                  bool appendRows, bool hideNotNewer) {
    std::vector<ReportRow> rows;
    rows.reserve(rejects.size());
    for (const ImportReject& reject : rejects) {
        // Hidden rows are dropped before any reversal, so the rows that remain keep their order
        // relative to each other.
        if (hideNotNewer && reject.reason == REJECT_NOT_NEWER) continue;
        // A dive dated where no start time can be has none to show: its date is unknown, not 1970.
        rows.push_back({reject.reason == REJECT_OUT_OF_RANGE
                            ? texts.GetLangText("IMPORTWIN_STR124")
                            : rejectDateText(reject.startTime, texts.names()),
                        rejectReasonText(texts, reject.reason)});
    }
    // Without appending, the last reject comes first, so each new one is on top.
    if (!appendRows) std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace exchange
