// Keeps the automatic save from starting while it lives: the start-up, a question about the open
// logbook on screen, a print job or a DataTrak file's wait letting the window's events through, and
// the automatic save's own tick. Taken from the automatic save's owner, it counts itself into the
// holds the tick reads and out again at its end: the save starts again once every hold has ended,
// in whatever order they end.
#pragma once

class AutosaveHold {
public:
    explicit AutosaveHold(int& holds) : holds_(holds) { ++holds_; }
    ~AutosaveHold() { release(); }
    AutosaveHold(const AutosaveHold&) = delete;
    AutosaveHold& operator=(const AutosaveHold&) = delete;

    // Ends the hold before the object's end (once).
    void release() {
        if (released_) return;
        released_ = true;
        --holds_;
    }

private:
    int& holds_;
    bool released_ = false;
};
