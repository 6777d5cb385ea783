// The new-logbook options dialog: open another logbook this time only or make it the configured
// one, and clear the dive list or merge the file into it.
#pragma once

class QWidget;

enum NewLogbookOptions : int {
    NEWLOGB_OPEN_ONLY = 1,
    NEWLOGB_MAKE_DEFAULT = 2,
    NEWLOGB_CLEAR_LIST = 4,
};

class newlogb {
public:
    // The dialog shows these options and writes the chosen ones back when closed with its open
    // button; closed otherwise, it leaves them as they were handed in.
    void SetOptions(int* options) { options_ = options; }
    void Create(QWidget*) {}

private:
    int* options_ = nullptr;
};
