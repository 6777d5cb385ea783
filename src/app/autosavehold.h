// Keeps the automatic save from writing while it lives: a question about the open logbook on
// screen, or a print job letting the window's events through. It raises the flag the autosave
// tick reads and gives it back as it found it, so a hold inside another keeps the outer one.
#pragma once

class AutosaveHold {
public:
    explicit AutosaveHold(bool& held) : held_(held), wasHeld_(held) { held_ = true; }
    ~AutosaveHold() { held_ = wasHeld_; }
    AutosaveHold(const AutosaveHold&) = delete;
    AutosaveHold& operator=(const AutosaveHold&) = delete;

private:
    bool& held_;
    const bool wasHeld_;
};
