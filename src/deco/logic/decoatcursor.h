// What the decompression page shows of a recorded dive at a cursor: the evaluation whose figures
// it shows, the verdict's words in its list and the lines beside them that say why the tables do not
// vouch for a profile and that a repetitive dive was evaluated as a first dive. The page, its
// printout (through the page's texts), lgbdump and the planner's summary take them from here, so
// they cannot tell a dive apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveverdict.h"
#include "logbook/diverecord.h"

namespace common {
class Texts;
}

namespace deco {

struct CursorEvaluation {
    DecoEvaluation evaluation;
    // The cursor stands at or after the start of the final ascent: the figures are the tables'
    // answer there (the verdict's evaluation), not of the profile up to the cursor.
    bool atAscent = false;
};

// The evaluation shown at cursor (samples, or 20-second steps of a dive without samples): before
// the final ascent the tables at the cursor (evaluateShown: no figure milder than the model needs),
// from its start on the verdict's evaluation, its stops raised to what the model needs from where
// the diver is; marked repetitive for a repetitive dive; the cabin-flight wait never below what
// earlier dives left (carriedWait). verdict: judgeDive's (or judgeListedDive's) for the dive and
// tables.
CursorEvaluation evaluationAtCursor(const DecoTables& tables, const logbook::DiveRecord& dive,
                                    const DiveVerdict& verdict, std::int32_t cursor);

// The verdict's words, the same at every cursor, as lines of the page's list: for a dive that broke
// the tables (or the model, or whose profile is damaged) a heading and what broke them; for a dive
// beyond them, no violation, where they end; where the bottom time does not fit the profile a line
// that says so; nothing for a dive that met them.
// shown: the evaluation shown with them (its own lines already say why a deeper part after a
// shallower one is beyond the tables). A dive below sea level gets a last line saying it was judged
// at sea level. The texts come from the text store through the checked formatter.
std::vector<std::string> verdictWords(const common::Texts& texts, const DiveVerdict& verdict,
                                      const DecoEvaluation& shown);

// A text of the chosen language by its key: the planner's own lookup, or a text store's.
using TextOf = std::function<std::string(std::string_view key)>;

// Why the tables, which would read the profile shown, do not vouch for it (a deeper part after a
// shallower one, a damaged profile): one line; nothing when they vouch for it or are not beyond.
std::vector<std::string> doubtWords(const TextOf& text, const DecoEvaluation& shown);
std::vector<std::string> doubtWords(const common::Texts& texts, const DecoEvaluation& shown);

// For a repetitive evaluation, that the tables were computed for a first dive and the stops shown
// are a minimum: two lines; nothing for a first dive.
std::vector<std::string> repetitiveWords(const TextOf& text, const DecoEvaluation& shown);
std::vector<std::string> repetitiveWords(const common::Texts& texts, const DecoEvaluation& shown);

}  // namespace deco
