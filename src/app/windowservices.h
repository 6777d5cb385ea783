// What the main window does for the helpers that carry out its commands: the status line, the
// progress of long work, the status panes and caption, the dive tree and the pages, and the
// command states. The window implements it and hands it to each helper once, by reference.
#pragma once

#include <functional>
#include <string>

namespace logbook {
struct DiveRecord;
}

class WindowServices {
public:
    // The status line and the panes.
    virtual void showStatus(const std::string& text) = 0;
    // The status of a program at rest (see StatusLine).
    virtual void showIdleStatus() = 0;
    // The progress of a long piece of work, in the status bar's bar and text with format (one
    // "%d"); it paints only when the whole percentage moves.
    virtual std::function<void(int percent)> percentShower(std::string format) = 0;
    // The logbook's name, the port and the computer in the panes, and the caption.
    virtual void updateStatusPanes() = 0;
    virtual void updateCaption() = 0;

    // The dive tree and the pages.
    virtual void showNoDive() = 0;
    // The pages show no dive and the tree is built again.
    virtual void clearPages() = 0;
    // The tree is built again with its open groups and its selection kept, and the pages show the
    // selected dive again (in the texts of a new language).
    virtual void showAllAgain() = 0;
    virtual void rebuildDiveTree() = 0;
    // Shows a dive new in the list in the tree; select makes it current. Answers a
    // divetree::AddResult (NoDive for a dive whose start has no local time: the program ends).
    virtual int showAddedDive(logbook::DiveRecord* dive, bool select) = 0;
    // The pages follow the tree's selection.
    virtual void treeSelected() = 0;
    // The selected dive's item shows its new picture.
    virtual void refreshDiveIcon() = 0;
    // Dives whose start has no local time cannot be shown: one fatal box with their count, and
    // the program ends. Nothing for none.
    virtual void endForDivesWithoutLocalTime(int dives) = 0;

    // The menu's, toolbar's and popup's commands enabled as the state allows.
    virtual void updateCommandStates() = 0;
    // Where a file dialog without a folder of its own opens.
    virtual std::string userFilesFolder() const = 0;

protected:
    ~WindowServices() = default;
};
