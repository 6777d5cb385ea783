// Keeps the automatic save from starting while it lives: the start-up, a question about the open
// logbook on screen, a print job or a DataTrak file's wait letting the window's events through, and
// the automatic save's own tick. Taken from the automatic save's owner, it raises the one flag the
// tick reads and gives it back as it found it, so a hold inside another keeps the outer one.
#pragma once

class AutosaveHold {
public:
    explicit AutosaveHold(bool& held) : held_(held), wasHeld_(held) { held_ = true; }
    ~AutosaveHold() { release(); }
    AutosaveHold(const AutosaveHold&) = delete;
    AutosaveHold& operator=(const AutosaveHold&) = delete;

    // Gives the flag back before the hold's end (once).
    void release() {
        if (released_) return;
        released_ = true;
        held_ = wasHeld_;
    }

private:
    bool& held_;
    const bool wasHeld_;
    bool released_ = false;
};
