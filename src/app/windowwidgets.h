// The main window's widgets its command helpers work with, handed to each as one part: the owner
// of their dialogs, the wait window and the status bar's progress bar, the dive tree and what it
// shows, the details page (its edits go into the dive before the dives are read) and the settings
// page (it shows the logbook's dive defaults). Each widget outlives the helpers.
#pragma once

class DiveTreeView;
class QProgressBar;
class QWidget;
class TabForm1;
class TabForm5;
class progres;
namespace divetree {
class DiveTree;
}

struct WindowWidgets {
    QWidget& window;
    progres& progressWindow;
    QProgressBar& progressBar;
    DiveTreeView& tree;
    divetree::DiveTree& treeModel;
    TabForm1& diveDetails;
    TabForm5& settings;
};
