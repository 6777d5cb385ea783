// The main window's commands that change dives in the tree: joining the selected dive with a
// neighbour, and moving a dive that is no longer new out of the new-dives group.
#pragma once

#include "app/windowwidgets.h"

class WindowServices;
class joind;

namespace common {
class LogbookState;
class Texts;
struct TreeViewSettings;
}  // namespace common
namespace logbook {
struct DiveRecord;
}
namespace tools {
enum class JoinWith;
}  // namespace tools

class DiveCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        WindowWidgets widgets;                 // the tree and its model; the details page commits first
        common::LogbookState& logbook;         // the dives joined and moved
        const common::TreeViewSettings& view;  // the tree's view and filter
        const common::Texts& texts;
        joind& joinOptions;
    };

    DiveCommands(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

    // Joins the selected dive with its previous or next neighbour.
    void joinDives(tools::JoinWith with);
    // Moves a dive that is no longer new out of the new-dives group into its own, as a load
    // places it; nothing for a dive that is not in that group (or no longer in the list).
    void moveOutOfNewDives(logbook::DiveRecord* dive);

private:
    Parts parts_;
    WindowServices& window_;
};
