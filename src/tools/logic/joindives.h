// Joining a repetitive dive with its neighbour: the later of two neighbouring dives of the same
// dive computer is merged into the earlier one and leaves the list. Here are the refusals in the
// order they are checked, the confirmation text, the merge of every field with the six options,
// and the whole join as the main window and the test tool run it. The caller shows the messages,
// asks the question, shows the options and removes the later dive's tree item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "logbook/divelist.h"

namespace tools {

// What the earlier dive takes over from the later one; the fields in this order are the bits 0..5
// of the option word.
struct JoinOptions {
    bool maxDepth = true;    // the deeper maximum depth
    bool waterTemp = true;   // the lower water temperature, also when the two cannot be compared
    bool altitude = false;   // the later dive's altitude class and altitude
    bool allTime = true;     // surface interval and the later dive's times, with surface samples
    bool bottomTime = true;  // the later dive's bottom time
    bool termClima = false;  // the later dive's three thermoclines
};

std::uint32_t joinOptionBits(const JoinOptions& options);
JoinOptions joinOptionsFromBits(std::uint32_t bits);

enum class JoinRefusal {
    None,
    NoSelection,  // no tree item selected
    GroupItem,    // the selected item is a group
    FilterActive,
    TreeView,         // the tree is not grouped by year in time order
    NotAJoinRequest,  // silent
    NoNeighbour,
    DeletedDive,
    OtherComputer,
    NotRepetitive,  // also a join whose times or identifiers would leave 32 bits
    NotDownloaded,  // a dive entered by hand
    StartsEarlier,
    NoLocalTime,  // silent
};

// The language key of a refusal's message; null for the silent ones and for None.
const char* joinRefusalKey(JoinRefusal refusal);

// The neighbour the selected dive is joined with; None is no join asked for.
enum class JoinWith { None, Previous, Next };

// What the dive tree and the dispatcher tell about the join asked for.
struct JoinView {
    bool itemSelected = false;
    logbook::DiveRecord* selectedDive = nullptr;  // null for a group item
    bool filterActive = false;
    int treeViewType = 0;
    JoinWith with = JoinWith::None;
};

struct JoinPair {
    logbook::DiveRecord* earlier = nullptr;  // kept
    logbook::DiveRecord* later = nullptr;    // merged into the earlier one and removed
};

// The checks before the question, in their order; the pair is set when the result is None.
[[nodiscard]] JoinRefusal findJoinPair(const logbook::DiveList& dives, const JoinView& view, JoinPair& pair);

// The question: earlierFormat and laterFormat each formatted with the dive's local start day,
// month, year, hour, minute, area and site. NoLocalTime when a start has no local time.
[[nodiscard]] JoinRefusal joinQuestion(const JoinPair& pair, std::string_view earlierFormat,
                                       std::string_view laterFormat, std::string& question);

// NotRepetitive when a sum of the merge would leave the 32-bit fields, when the surface interval
// would need more than 65,535 surface samples, or when a renumbered attachment would; None
// otherwise. Nothing is changed.
[[nodiscard]] JoinRefusal checkJoinSums(const logbook::DiveRecord& earlier, const logbook::DiveRecord& later,
                                        const JoinOptions& options);

// Merges later into earlier; later keeps its fields but loses its samples and attachments. The
// later dive's attachments take identifiers above the earlier dive's, and its samples follow them.
// Call only when checkJoinSums passed.
void mergeDives(logbook::DiveRecord& earlier, logbook::DiveRecord& later, const JoinOptions& options);

struct JoinHooks {
    // The question; true for Yes.
    std::function<bool(const std::string& question)> confirm;
    // The options dialog, with the preset in the record.
    std::function<void(JoinOptions& options)> chooseOptions;
    // Just before the merge: the pages commit their edits and show no dive.
    std::function<void()> beforeMerge;
};

struct JoinOutcome {
    enum Result { Joined, Refused, Declined };
    Result result = Refused;
    JoinRefusal refusal = JoinRefusal::None;
    logbook::DiveRecord* earlier = nullptr;      // the merged dive, owned by the list
    std::unique_ptr<logbook::DiveRecord> later;  // out of the list; the caller frees it after its tree item
};

// One whole join: the checks, the question, the options, the sums, the merge and the later dive
// taken out of the list.
[[nodiscard]] JoinOutcome joinDives(logbook::DiveList& dives, const JoinView& view,
                                    std::string_view earlierFormat, std::string_view laterFormat,
                                    const JoinHooks& hooks);

}  // namespace tools
